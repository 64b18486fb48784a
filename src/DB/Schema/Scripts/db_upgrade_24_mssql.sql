-- Schema 23 to 24: assignments by condition, playout times of playlist
-- entries, loudness of items. The assignment tables are rebuilt through
-- the table temp.
CREATE TABLE temp (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  condition NVARCHAR(255) NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES templates,
  PRIMARY KEY (station, subplaylist, condition, weekday, hour)
);
INSERT INTO temp (station, subplaylist, weekday, hour, template)
  SELECT station, subplaylist, weekday, hour, template FROM template_assignment;
DROP TABLE template_assignment;
EXEC sp_rename 'temp', 'template_assignment';
CREATE TABLE temp (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  condition NVARCHAR(255) NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES musictemplates,
  PRIMARY KEY (station, subplaylist, condition, weekday, hour)
);
INSERT INTO temp (station, subplaylist, weekday, hour, template)
  SELECT station, subplaylist, weekday, hour, template FROM musictemplate_assignment;
DROP TABLE musictemplate_assignment;
EXEC sp_rename 'temp', 'musictemplate_assignment';
CREATE TABLE temp (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  condition NVARCHAR(255) NOT NULL DEFAULT 'Default',
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES transitiontemplates,
  PRIMARY KEY (station, subplaylist, condition, weekday, hour)
);
INSERT INTO temp (station, subplaylist, weekday, hour, template)
  SELECT station, subplaylist, weekday, hour, template FROM transitiontemplate_assignment;
DROP TABLE transitiontemplate_assignment;
EXEC sp_rename 'temp', 'transitiontemplate_assignment';
#FAILSAFE# ALTER TABLE playlist ADD starttime DATETIME;
ALTER TABLE playlist ADD startposition REAL, stoptime DATETIME;
ALTER TABLE items ADD level_peak REAL, level_truepeak REAL, level_loudness REAL, options NVARCHAR(4000)
