-- The library schema on SQLite.
CREATE TABLE config (
  name VARCHAR PRIMARY KEY,
  value VARCHAR
);
CREATE TABLE stations (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL
);
CREATE TABLE station_config (
  station INT NOT NULL REFERENCES stations,
  name VARCHAR NOT NULL,
  value VARCHAR,
  PRIMARY KEY (station, name)
);
CREATE TABLE folders (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INT,
  name VARCHAR,
  description TEXT
);
CREATE TABLE folder_config (
  folder INT NOT NULL REFERENCES folders,
  station INT REFERENCES stations,
  name VARCHAR NOT NULL,
  value VARCHAR,
  PRIMARY KEY (folder, station, name)
);
CREATE TABLE storages (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR,
  description VARCHAR,
  defaultLocation VARCHAR,
  importfolder VARCHAR
);
CREATE TABLE items (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  externalid VARCHAR,
  title VARCHAR,
  artist VARCHAR,
  type VARCHAR,
  duration REAL,
  totalduration REAL,
  fadeduration REAL,
  amplification REAL,
  pitch REAL,
  tempo REAL,
  comment TEXT,
  endtype VARCHAR,
  color VARCHAR,
  storage INT REFERENCES storages,
  filename VARCHAR,
  level_peak REAL,
  level_truepeak REAL,
  level_loudness REAL,
  options VARCHAR,
  xmltype VARCHAR,
  xmldata TEXT,
  created TIMESTAMP,
  updated TIMESTAMP
);
CREATE TABLE item_folders (
  item INT NOT NULL REFERENCES items,
  folder INT NOT NULL REFERENCES folders,
  PRIMARY KEY (item, folder)
);
CREATE TABLE item_attributes (
  item INT NOT NULL REFERENCES items,
  name VARCHAR NOT NULL,
  value VARCHAR,
  PRIMARY KEY (item, name)
);
CREATE TABLE item_cuemarkers (
  item INT NOT NULL REFERENCES items,
  type VARCHAR NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY (item, type)
);
CREATE TABLE item_cuedata (
  item INT NOT NULL REFERENCES items,
  class VARCHAR NOT NULL,
  xmldata TEXT NOT NULL
);
CREATE TABLE item_containercontent (
  item INT NOT NULL REFERENCES items,
  pos INT NOT NULL,
  subitem INT REFERENCES items,
  xmldata TEXT,
  PRIMARY KEY (item, pos)
);
CREATE TABLE item_icons (
  item INT PRIMARY KEY REFERENCES items,
  filename VARCHAR,
  data TEXT
);
CREATE TABLE item_restrictions (
  item INT NOT NULL REFERENCES items,
  station INT NOT NULL REFERENCES stations,
  hours CHAR(168),
  not_before DATETIME,
  not_after DATETIME,
  PRIMARY KEY (item, station)
);
CREATE TABLE item_campaigns (
  item INT NOT NULL REFERENCES items,
  campaign INT NOT NULL,
  description VARCHAR,
  pos VARCHAR(32),
  priority INT NOT NULL DEFAULT 0,
  reminder INT REFERENCES items,
  not_before DATETIME,
  not_after DATETIME,
  enabled INT NOT NULL DEFAULT 1,
  PRIMARY KEY (item, campaign)
);
CREATE TABLE item_campaign_stations (
  item INT NOT NULL,
  campaign INT NOT NULL,
  station INT NOT NULL REFERENCES stations,
  PRIMARY KEY (item, campaign, station),
  FOREIGN KEY (item, campaign) REFERENCES item_campaigns (item, campaign)
);
CREATE TABLE item_campaign_regions (
  item INT NOT NULL,
  campaign INT NOT NULL,
  region INT NOT NULL,
  PRIMARY KEY (item, campaign, region),
  FOREIGN KEY (item, campaign) REFERENCES item_campaigns (item, campaign)
);
CREATE TABLE item_campaign_entries (
  item INT NOT NULL,
  campaign INT NOT NULL,
  weekday INT NOT NULL,
  hour INT NOT NULL,
  block INT NOT NULL,
  PRIMARY KEY (item, campaign, weekday, hour, block),
  FOREIGN KEY (item, campaign) REFERENCES item_campaigns (item, campaign)
);
CREATE TABLE playlist (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  slot DATETIME,
  pos INT,
  item INT REFERENCES items,
  duration REAL,
  xmldata TEXT,
  timing VARCHAR,
  fixtime TIME,
  state VARCHAR,
  starttime DATETIME,
  startposition REAL,
  stoptime DATETIME,
  uniqueid VARCHAR,
  PRIMARY KEY (station, subplaylist, slot, pos)
);
CREATE TABLE playlist_info (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  slot TIMESTAMP NOT NULL,
  version INT,
  edit_user VARCHAR,
  edit_computer VARCHAR,
  edit_time TIMESTAMP,
  duration REAL,
  has_underrun INT NOT NULL DEFAULT 0,
  has_error INT NOT NULL DEFAULT 0,
  PRIMARY KEY (station, subplaylist, slot)
);
CREATE TABLE playlist_attributes (
  station INT NOT NULL REFERENCES stations,
  slot TIMESTAMP NOT NULL,
  name VARCHAR NOT NULL,
  value VARCHAR,
  PRIMARY KEY (station, slot, name)
);
CREATE TABLE subplaylists (
  idx INT PRIMARY KEY,
  name VARCHAR,
  groupname VARCHAR,
  target_duration INT NOT NULL DEFAULT 3600
);
CREATE TABLE templates (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR,
  description VARCHAR,
  xmldata TEXT
);
CREATE TABLE musictemplates (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR,
  description VARCHAR,
  xmldata TEXT
);
CREATE TABLE transitiontemplates (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR,
  description VARCHAR,
  xmldata TEXT
);
CREATE TABLE template_assignment (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  condition VARCHAR NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES templates,
  PRIMARY KEY (station, subplaylist, condition, weekday, hour)
);
CREATE TABLE musictemplate_assignment (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  condition VARCHAR NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES musictemplates,
  PRIMARY KEY (station, subplaylist, condition, weekday, hour)
);
CREATE TABLE transitiontemplate_assignment (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  condition VARCHAR NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES transitiontemplates,
  PRIMARY KEY (station, subplaylist, condition, weekday, hour)
);
CREATE TABLE playlistlog (
  starttime TIMESTAMP NOT NULL,
  station INT REFERENCES stations,
  studio VARCHAR,
  item INT NOT NULL REFERENCES items,
  uniqueid VARCHAR,
  playlist_uniqueid VARCHAR,
  duration FLOAT,
  listeners_start INT,
  listeners_stop INT,
  info VARCHAR
);
CREATE TABLE auth_scopes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR
);
CREATE TABLE auth_clients (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  identifier VARCHAR NOT NULL UNIQUE,
  secret VARCHAR,
  redirect_url VARCHAR
);
CREATE TABLE auth_users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR,
  pw_salt VARCHAR NOT NULL,
  pw_hash VARCHAR NOT NULL
);
CREATE TABLE auth_user_scopes (
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  permissions TEXT,
  PRIMARY KEY (user_id, scope_id)
);
CREATE TABLE auth_groups (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR
);
CREATE TABLE auth_group_scopes (
  group_id INT NOT NULL REFERENCES auth_groups,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  permissions TEXT,
  PRIMARY KEY (group_id, scope_id)
);
CREATE TABLE auth_group_members (
  group_id INT NOT NULL REFERENCES auth_groups,
  user_id INT NOT NULL REFERENCES auth_users,
  PRIMARY KEY (group_id, user_id)
);
CREATE TABLE auth_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  token VARCHAR NOT NULL,
  refresh_token VARCHAR,
  auth_code VARCHAR,
  permissions TEXT,
  created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  expires TIMESTAMP,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
);
CREATE TABLE auth_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  sid VARCHAR NOT NULL,
  expires TIMESTAMP,
  data VARCHAR,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
)
