-- Schema 20 to 21: station settings, music templates, campaigns.
CREATE TABLE station_config (
  station INT NOT NULL REFERENCES stations,
  name VARCHAR NOT NULL,
  value VARCHAR,
  PRIMARY KEY (station, name)
);
CREATE TABLE musictemplates (
  idx SERIAL PRIMARY KEY,
  name VARCHAR,
  description VARCHAR,
  xmldata TEXT
);
CREATE TABLE musictemplate_assignment (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES musictemplates,
  PRIMARY KEY (station, subplaylist, weekday, hour)
);
CREATE TABLE item_campaigns (
  item INT REFERENCES items,
  campaign INT NOT NULL,
  description VARCHAR,
  pos VARCHAR(32),
  priority INT NOT NULL DEFAULT 0,
  reminder INT REFERENCES items,
  not_before TIMESTAMP,
  not_after TIMESTAMP,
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
)
