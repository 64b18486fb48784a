-- A library database at schema 16, as the upgrade steps describe it, with
-- a little data in every table a step converts.
CREATE TABLE config (name VARCHAR PRIMARY KEY, value VARCHAR);
CREATE TABLE stations (idx INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR NOT NULL);
CREATE TABLE folders (idx INTEGER PRIMARY KEY AUTOINCREMENT, station INT, parent INT, name VARCHAR, description TEXT);
CREATE TABLE folder_config (folder INT REFERENCES folders, station INT NOT NULL REFERENCES stations, name VARCHAR NOT NULL, value VARCHAR);
CREATE TABLE storages (idx INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR, description VARCHAR, defaultLocation VARCHAR, importfolder VARCHAR);
CREATE TABLE items (
  idx INTEGER PRIMARY KEY AUTOINCREMENT, externalid VARCHAR, title VARCHAR, artists VARCHAR, type VARCHAR,
  duration REAL, totalduration REAL, fadeduration REAL, amplification REAL, pitch REAL, tempo REAL, comment TEXT,
  endtype VARCHAR, color VARCHAR, iconfilename VARCHAR, icondata TEXT, xmltype VARCHAR, xmldata TEXT, created TIMESTAMP);
CREATE TABLE item_filenames (item INT PRIMARY KEY REFERENCES items, storage INT REFERENCES storages, filename VARCHAR);
CREATE TABLE item_artists (item INT NOT NULL REFERENCES items, artist VARCHAR NOT NULL);
CREATE TABLE item_folders (item INT NOT NULL REFERENCES items, folder INT NOT NULL REFERENCES folders, station INT NOT NULL REFERENCES stations, PRIMARY KEY (item, folder, station));
CREATE TABLE item_attributes (item INT NOT NULL REFERENCES items, station INT NOT NULL REFERENCES stations, name VARCHAR NOT NULL, value VARCHAR, PRIMARY KEY (item, station, name));
CREATE TABLE item_cuemarkers (item INT NOT NULL REFERENCES items, type VARCHAR NOT NULL, value REAL NOT NULL, PRIMARY KEY (item, type));
CREATE TABLE item_cuedata (item INT NOT NULL REFERENCES items, class VARCHAR NOT NULL, xmldata TEXT NOT NULL);
CREATE TABLE item_containercontent (item INT NOT NULL REFERENCES items, pos INT NOT NULL, subitem INT REFERENCES items, xmldata TEXT, PRIMARY KEY (item, pos));
CREATE TABLE playlist (station INT NOT NULL REFERENCES stations, slot DATETIME, pos INT, item INT REFERENCES items, duration REAL, xmldata TEXT, itemtype VARCHAR, PRIMARY KEY (station, slot, pos));
CREATE TABLE playlist_attributes (station INT NOT NULL REFERENCES stations, slot TIMESTAMP NOT NULL, name VARCHAR NOT NULL, value VARCHAR, PRIMARY KEY (station, slot, name));
CREATE TABLE templates (idx INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR, description VARCHAR);
CREATE TABLE templateitems (template INT NOT NULL REFERENCES templates, pos INT NOT NULL, folder INT, itemtype VARCHAR, PRIMARY KEY (template, pos));
CREATE TABLE templateitem_attributes (template INT NOT NULL, pos INT NOT NULL, name VARCHAR NOT NULL, value VARCHAR, PRIMARY KEY (template, pos, name));
CREATE TABLE template_assignment (station INT NOT NULL REFERENCES stations, weekday INT NOT NULL, hour INT NOT NULL, template INT NOT NULL REFERENCES templates, PRIMARY KEY (station, weekday, hour));
CREATE TABLE playlistlog (starttime TIMESTAMP NOT NULL, station INT REFERENCES stations, item INT NOT NULL REFERENCES items, uniqueid VARCHAR, duration FLOAT, info VARCHAR);
CREATE TABLE artists (idx INT PRIMARY KEY, name VARCHAR);
CREATE TABLE sequences (idx INT PRIMARY KEY, name VARCHAR);
INSERT INTO config (name, value) VALUES ('dbid', '{7E0D3A52-1B6C-4F0A-9D2E-5C8B4A6F1E27}');
INSERT INTO config (name, value) VALUES ('schemaversion', '16');
INSERT INTO stations (name) VALUES ('Default');
INSERT INTO stations (name) VALUES ('Second');
INSERT INTO storages (name, defaultLocation) VALUES ('Music', '/srv/music');
INSERT INTO folders (station, parent, name) VALUES (1, NULL, 'Pop');
INSERT INTO folder_config (folder, station, name, value) VALUES (1, 1, 'Color', 'red');
INSERT INTO folder_config (folder, station, name, value) VALUES (NULL, 1, 'Orphan', 'x');
INSERT INTO items (title, artists, iconfilename, icondata, created) VALUES ('Song', 'Singer', 'cover.png', 'AAAA', '2010-01-02 03:04:05');
INSERT INTO items (title, artists) VALUES ('Other', 'Band');
INSERT INTO item_filenames (item, storage, filename) VALUES (1, 1, 'pop/song.mp3');
INSERT INTO item_artists (item, artist) VALUES (1, 'Singer');
INSERT INTO item_folders (item, folder, station) VALUES (1, 1, 1);
INSERT INTO item_folders (item, folder, station) VALUES (1, 1, 2);
INSERT INTO item_attributes (item, station, name, value) VALUES (1, 1, 'Mood', 'happy');
INSERT INTO item_attributes (item, station, name, value) VALUES (1, 2, 'Mood', 'sad');
INSERT INTO item_attributes (item, station, name, value) VALUES (2, 2, 'Tempo', 'fast');
INSERT INTO playlist (station, slot, pos, item, duration, itemtype) VALUES (1, '2010-01-02 03:00:00', 0, 1, 180.5, 'File');
INSERT INTO templates (name, description) VALUES ('Morning', 'Weekdays');
INSERT INTO templateitems (template, pos, folder, itemtype) VALUES (1, 0, 1, 'File');
INSERT INTO template_assignment (station, weekday, hour, template) VALUES (1, 1, 6, 1);
INSERT INTO playlistlog (starttime, station, item, uniqueid, duration) VALUES ('2010-01-02 03:00:00', 1, 1, 'u1', 180.5);
INSERT INTO artists (idx, name) VALUES (1, 'Singer')
