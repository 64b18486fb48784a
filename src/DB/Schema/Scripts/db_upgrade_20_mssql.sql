-- Schema 19 to 20: file names move into items.
DROP TABLE item_artists;
EXEC sp_rename 'items.artists', 'artist', @objtype = 'COLUMN';
ALTER TABLE items ADD updated DATETIME;
ALTER TABLE items ADD storage INT REFERENCES storages;
ALTER TABLE items ADD filename NVARCHAR(4000);
UPDATE items SET storage = f.storage, filename = f.filename FROM items JOIN item_filenames f ON f.item = items.idx;
DROP TABLE item_filenames;
ALTER TABLE item_restrictions ADD not_before DATETIME, not_after DATETIME;
CREATE TABLE artistgroups (
  idx INT NOT NULL,
  artist NVARCHAR(255) NOT NULL
)
