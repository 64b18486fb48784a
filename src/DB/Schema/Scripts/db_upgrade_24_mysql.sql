-- Schema 23 to 24: assignments by condition, playout times of playlist
-- entries, loudness of items. MySQL commits every statement here: a
-- step that fails half-way is undone only by restoring a backup.
ALTER TABLE template_assignment ADD COLUMN `condition` VARCHAR(32) NOT NULL DEFAULT 'Default';
ALTER TABLE template_assignment DROP PRIMARY KEY, ADD PRIMARY KEY (station, subplaylist, `condition`, weekday, hour);
ALTER TABLE musictemplate_assignment ADD COLUMN `condition` VARCHAR(32) NOT NULL DEFAULT 'Default';
ALTER TABLE musictemplate_assignment DROP PRIMARY KEY, ADD PRIMARY KEY (station, subplaylist, `condition`, weekday, hour);
ALTER TABLE transitiontemplate_assignment ADD COLUMN `condition` VARCHAR(32) NOT NULL DEFAULT 'Default';
ALTER TABLE transitiontemplate_assignment DROP PRIMARY KEY, ADD PRIMARY KEY (station, subplaylist, `condition`, weekday, hour);
ALTER TABLE playlist ADD COLUMN starttime DATETIME NULL;
ALTER TABLE playlist ADD COLUMN startposition REAL;
ALTER TABLE playlist ADD COLUMN stoptime DATETIME NULL;
ALTER TABLE items ADD COLUMN level_peak REAL;
ALTER TABLE items ADD COLUMN level_truepeak REAL;
ALTER TABLE items ADD COLUMN level_loudness REAL;
ALTER TABLE items ADD COLUMN options VARCHAR(1024)
