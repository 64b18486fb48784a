-- The library schema on MySQL and MariaDB. "condition" is a reserved word
-- here: it is always quoted.
CREATE TABLE config (
  name VARCHAR(191) PRIMARY KEY,
  value LONGTEXT
);
CREATE TABLE stations (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(191) NOT NULL
);
CREATE TABLE station_config (
  station INT NOT NULL,
  name VARCHAR(191) NOT NULL,
  value LONGTEXT,
  PRIMARY KEY (station, name),
  FOREIGN KEY (station) REFERENCES stations(idx)
);
CREATE TABLE folders (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  parent INT,
  name VARCHAR(1024),
  description LONGTEXT
);
CREATE TABLE folder_config (
  folder INT NOT NULL,
  station INT,
  name VARCHAR(191) NOT NULL,
  value LONGTEXT,
  PRIMARY KEY (folder, station, name),
  FOREIGN KEY (folder) REFERENCES folders(idx),
  FOREIGN KEY (station) REFERENCES stations(idx)
);
CREATE TABLE storages (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(1024),
  description VARCHAR(1024),
  defaultLocation VARCHAR(2048),
  importfolder VARCHAR(2048)
);
CREATE TABLE items (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  externalid VARCHAR(1024),
  title VARCHAR(1024),
  artist VARCHAR(1024),
  type VARCHAR(1024),
  duration REAL,
  totalduration REAL,
  fadeduration REAL,
  amplification REAL,
  pitch REAL,
  tempo REAL,
  comment LONGTEXT,
  endtype VARCHAR(1024),
  color CHAR(7),
  storage INT,
  filename VARCHAR(4096),
  level_peak REAL,
  level_truepeak REAL,
  level_loudness REAL,
  options VARCHAR(1024),
  xmltype VARCHAR(256),
  xmldata LONGTEXT,
  created DATETIME NULL,
  updated DATETIME NULL,
  FOREIGN KEY (storage) REFERENCES storages(idx)
);
CREATE TABLE item_folders (
  item INT NOT NULL,
  folder INT NOT NULL,
  PRIMARY KEY (item, folder),
  FOREIGN KEY (item) REFERENCES items(idx),
  FOREIGN KEY (folder) REFERENCES folders(idx)
);
CREATE TABLE item_attributes (
  item INT NOT NULL,
  name VARCHAR(191) NOT NULL,
  value VARCHAR(4096),
  PRIMARY KEY (item, name),
  FOREIGN KEY (item) REFERENCES items(idx)
);
CREATE TABLE item_cuemarkers (
  item INT NOT NULL,
  type VARCHAR(191) NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY (item, type),
  FOREIGN KEY (item) REFERENCES items(idx)
);
CREATE TABLE item_cuedata (
  item INT NOT NULL,
  class VARCHAR(191) NOT NULL,
  xmldata LONGTEXT NOT NULL,
  FOREIGN KEY (item) REFERENCES items(idx)
);
CREATE TABLE item_containercontent (
  item INT NOT NULL,
  pos INT NOT NULL,
  subitem INT,
  xmldata LONGTEXT,
  PRIMARY KEY (item, pos),
  FOREIGN KEY (item) REFERENCES items(idx),
  FOREIGN KEY (subitem) REFERENCES items(idx)
);
CREATE TABLE item_icons (
  item INT PRIMARY KEY,
  filename VARCHAR(2048),
  data LONGTEXT,
  FOREIGN KEY (item) REFERENCES items(idx)
);
CREATE TABLE item_restrictions (
  item INT NOT NULL,
  station INT NOT NULL,
  hours CHAR(168),
  not_before DATETIME NULL,
  not_after DATETIME NULL,
  PRIMARY KEY (item, station),
  FOREIGN KEY (item) REFERENCES items(idx),
  FOREIGN KEY (station) REFERENCES stations(idx)
);
CREATE TABLE item_campaigns (
  item INT,
  campaign INT NOT NULL,
  description VARCHAR(2048),
  pos VARCHAR(32),
  priority INT NOT NULL DEFAULT 0,
  reminder INT,
  not_before DATETIME NULL,
  not_after DATETIME NULL,
  enabled INT NOT NULL DEFAULT 1,
  PRIMARY KEY (item, campaign),
  FOREIGN KEY (item) REFERENCES items(idx),
  FOREIGN KEY (reminder) REFERENCES items(idx)
);
CREATE TABLE item_campaign_stations (
  item INT NOT NULL,
  campaign INT NOT NULL,
  station INT NOT NULL REFERENCES stations(idx),
  PRIMARY KEY (item, campaign, station),
  FOREIGN KEY (item, campaign) REFERENCES item_campaigns(item, campaign)
);
CREATE TABLE item_campaign_regions (
  item INT NOT NULL,
  campaign INT NOT NULL,
  region INT NOT NULL,
  PRIMARY KEY (item, campaign, region),
  FOREIGN KEY (item, campaign) REFERENCES item_campaigns(item, campaign)
);
CREATE TABLE item_campaign_entries (
  item INT NOT NULL,
  campaign INT NOT NULL,
  weekday INT NOT NULL,
  hour INT NOT NULL,
  block INT NOT NULL,
  PRIMARY KEY (item, campaign, weekday, hour, block),
  FOREIGN KEY (item, campaign) REFERENCES item_campaigns(item, campaign)
);
CREATE TABLE playlist (
  station INT NOT NULL,
  subplaylist INT NOT NULL DEFAULT 0,
  slot DATETIME NOT NULL,
  pos INT NOT NULL,
  item INT REFERENCES items(idx),
  duration REAL,
  xmldata LONGTEXT,
  timing VARCHAR(32),
  fixtime TIME NULL,
  state VARCHAR(32),
  starttime DATETIME NULL,
  startposition REAL,
  stoptime DATETIME NULL,
  uniqueid VARCHAR(2048),
  PRIMARY KEY (station, subplaylist, slot, pos),
  FOREIGN KEY (station) REFERENCES stations(idx)
);
CREATE TABLE playlist_info (
  station INT NOT NULL,
  subplaylist INT NOT NULL DEFAULT 0,
  slot DATETIME NOT NULL,
  version INT,
  edit_user VARCHAR(2048),
  edit_computer VARCHAR(2048),
  edit_time DATETIME NULL,
  duration REAL,
  has_underrun INT NOT NULL DEFAULT 0,
  has_error INT NOT NULL DEFAULT 0,
  PRIMARY KEY (station, subplaylist, slot),
  FOREIGN KEY (station) REFERENCES stations(idx)
);
CREATE TABLE playlist_attributes (
  station INT NOT NULL,
  slot DATETIME NOT NULL,
  name VARCHAR(191) NOT NULL,
  value VARCHAR(4096),
  PRIMARY KEY (station, slot, name),
  FOREIGN KEY (station) REFERENCES stations(idx)
);
CREATE TABLE subplaylists (
  idx INT PRIMARY KEY,
  name VARCHAR(2048),
  groupname VARCHAR(2048),
  target_duration INT NOT NULL DEFAULT 3600
);
CREATE TABLE templates (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(2048),
  description VARCHAR(2048),
  xmldata LONGTEXT
);
CREATE TABLE musictemplates (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(2048),
  description VARCHAR(2048),
  xmldata LONGTEXT
);
CREATE TABLE transitiontemplates (
  idx INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(2048),
  description VARCHAR(2048),
  xmldata LONGTEXT
);
CREATE TABLE template_assignment (
  station INT NOT NULL,
  subplaylist INT NOT NULL DEFAULT 0,
  `condition` VARCHAR(32) NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL,
  PRIMARY KEY (station, subplaylist, `condition`, weekday, hour),
  FOREIGN KEY (station) REFERENCES stations(idx),
  FOREIGN KEY (template) REFERENCES templates(idx)
);
CREATE TABLE musictemplate_assignment (
  station INT NOT NULL,
  subplaylist INT NOT NULL DEFAULT 0,
  `condition` VARCHAR(32) NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL,
  PRIMARY KEY (station, subplaylist, `condition`, weekday, hour),
  FOREIGN KEY (station) REFERENCES stations(idx),
  FOREIGN KEY (template) REFERENCES musictemplates(idx)
);
CREATE TABLE transitiontemplate_assignment (
  station INT NOT NULL,
  subplaylist INT NOT NULL DEFAULT 0,
  `condition` VARCHAR(32) NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL,
  PRIMARY KEY (station, subplaylist, `condition`, weekday, hour),
  FOREIGN KEY (station) REFERENCES stations(idx),
  FOREIGN KEY (template) REFERENCES transitiontemplates(idx)
);
CREATE TABLE playlistlog (
  starttime DATETIME NOT NULL,
  station INT,
  studio VARCHAR(2048),
  item INT NOT NULL,
  uniqueid VARCHAR(2048),
  playlist_uniqueid VARCHAR(2048),
  duration FLOAT,
  listeners_start INT,
  listeners_stop INT,
  info VARCHAR(2048),
  FOREIGN KEY (station) REFERENCES stations(idx),
  FOREIGN KEY (item) REFERENCES items(idx)
);
CREATE TABLE auth_scopes (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  description VARCHAR(1024)
);
CREATE TABLE auth_clients (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  identifier VARCHAR(191) NOT NULL UNIQUE,
  secret VARCHAR(1024),
  redirect_url VARCHAR(4096)
);
CREATE TABLE auth_users (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  description VARCHAR(1024),
  pw_salt VARCHAR(1024) NOT NULL,
  pw_hash VARCHAR(1024) NOT NULL
);
CREATE TABLE auth_user_scopes (
  user_id INT NOT NULL REFERENCES auth_users(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  permissions LONGTEXT,
  PRIMARY KEY (user_id, scope_id)
);
CREATE TABLE auth_groups (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  description VARCHAR(1024)
);
CREATE TABLE auth_group_scopes (
  group_id INT NOT NULL REFERENCES auth_groups(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  permissions LONGTEXT,
  PRIMARY KEY (group_id, scope_id)
);
CREATE TABLE auth_group_members (
  group_id INT NOT NULL REFERENCES auth_groups(id),
  user_id INT NOT NULL REFERENCES auth_users(id),
  PRIMARY KEY (group_id, user_id)
);
CREATE TABLE auth_tokens (
  id INT PRIMARY KEY AUTO_INCREMENT,
  user_id INT NOT NULL REFERENCES auth_users(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  token VARCHAR(191) NOT NULL,
  refresh_token VARCHAR(191),
  auth_code VARCHAR(1024),
  permissions LONGTEXT,
  created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  expires TIMESTAMP NULL,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes(user_id, scope_id)
);
CREATE TABLE auth_sessions (
  id INT PRIMARY KEY AUTO_INCREMENT,
  user_id INT NOT NULL REFERENCES auth_users(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  sid VARCHAR(4096) NOT NULL,
  expires TIMESTAMP NULL,
  data LONGTEXT,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes(user_id, scope_id)
)
