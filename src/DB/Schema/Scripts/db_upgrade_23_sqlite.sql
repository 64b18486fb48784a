-- Schema 22 to 23: playlist entries get a state and a unique ID; the
-- artist groups move into config (done by the upgrade itself).
CREATE TABLE playlist_new (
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
  uniqueid VARCHAR,
  PRIMARY KEY (station, subplaylist, slot, pos)
);
INSERT INTO playlist_new (station, subplaylist, slot, pos, item, duration, xmldata, timing, fixtime)
  SELECT station, subplaylist, slot, pos, item, duration, xmldata, timing, fixtime FROM playlist;
DROP TABLE playlist;
ALTER TABLE playlist_new RENAME TO playlist;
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
DROP TABLE artistgroups;
ALTER TABLE playlistlog ADD COLUMN playlist_uniqueid VARCHAR;
ALTER TABLE playlistlog ADD COLUMN listeners_start INT;
ALTER TABLE playlistlog ADD COLUMN listeners_stop INT
