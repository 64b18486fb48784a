-- Schema 22 to 23: playlist entries get a state and a unique ID; the
-- artist groups move into config (done by the upgrade itself).
ALTER TABLE playlist DROP COLUMN starttime;
ALTER TABLE playlist ADD state NVARCHAR(32), uniqueid NVARCHAR(255);
CREATE TABLE playlist_info (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  slot DATETIME NOT NULL,
  version INT,
  edit_user NVARCHAR(255),
  edit_computer NVARCHAR(255),
  edit_time DATETIME,
  duration REAL,
  has_underrun INT NOT NULL DEFAULT 0,
  has_error INT NOT NULL DEFAULT 0,
  PRIMARY KEY (station, subplaylist, slot)
);
DROP TABLE artistgroups;
ALTER TABLE playlistlog ADD playlist_uniqueid NVARCHAR(255), listeners_start INT, listeners_stop INT
