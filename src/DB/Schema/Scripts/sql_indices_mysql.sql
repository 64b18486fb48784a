-- The indices on MySQL and MariaDB: long text columns by prefix. Run again,
-- every statement fails on its existing index and the failure is ignored.
CREATE INDEX items_externalid ON items (externalid(240));
CREATE INDEX items_artist ON items (artist(240));
CREATE INDEX items_title ON items (title(240));
CREATE INDEX items_type ON items (type(32));
CREATE INDEX items_endtype ON items (endtype(32));
CREATE INDEX items_xmltype ON items (xmltype(32));
CREATE INDEX items_storagefilename ON items (storage, filename(240));
-- The storage listing counts each storage's items: InnoDB counts them on
-- the narrowest index that starts with the storage, half the pages of the
-- one above.
CREATE INDEX items_storage ON items (storage);
CREATE INDEX item_folders_folder ON item_folders (folder);
CREATE INDEX item_attributes_itemname ON item_attributes (item, name);
CREATE INDEX item_attributes_namevalue ON item_attributes (name, value(240));
CREATE INDEX item_containercontent_subitem ON item_containercontent (subitem);
CREATE INDEX item_cuedata_item ON item_cuedata (item);
CREATE INDEX playlist_stationitemslot ON playlist (station, item, slot);
CREATE INDEX playlist_item ON playlist (item);
CREATE INDEX playlistlog_station ON playlistlog (station);
CREATE INDEX playlistlog_item ON playlistlog (item);
CREATE INDEX playlistlog_stationitemstarttime ON playlistlog (station, item, starttime);
CREATE INDEX playlistlog_uniqueid ON playlistlog (uniqueid);
CREATE INDEX playlistlog_stationstarttime ON playlistlog (station, starttime);
CREATE INDEX item_restrictions_not_before ON item_restrictions (not_before);
CREATE INDEX item_restrictions_not_after ON item_restrictions (not_after);
CREATE INDEX item_campaigns_not_before ON item_campaigns (not_before);
CREATE INDEX item_campaigns_not_after ON item_campaigns (not_after);
CREATE INDEX item_campaign_stations_station ON item_campaign_stations (station, item, campaign);
CREATE INDEX folders_parent_idx ON folders (parent);
CREATE INDEX auth_users_name_idx ON auth_users (name);
CREATE INDEX auth_user_scopes_userid_idx ON auth_user_scopes (user_id);
CREATE INDEX auth_group_members_userid_idx ON auth_group_members (user_id);
CREATE INDEX auth_tokens_scopeid_token_idx ON auth_tokens (scope_id, token);
CREATE INDEX auth_tokens_userid_scopeid_idx ON auth_tokens (user_id, scope_id);
CREATE INDEX auth_tokens_scope_refreshtoken_idx ON auth_tokens (scope_id, refresh_token);
CREATE INDEX auth_sessions_userid_scopeid_idx ON auth_sessions (user_id, scope_id);
CREATE INDEX auth_sessions_sid_idx ON auth_sessions (sid(191))
;
-- The search index of runs: for every start of three characters without a
-- blank in an item's artist, title or external ID, the four characters
-- from there, or the three when a blank or the end follows. A word of four
-- characters or more lies in a text only where all its runs of four do, one
-- of three where a run begins with it: the searches narrow their candidates
-- with it, and their LIKE conditions still decide, so results are the same
-- without it. Kept by triggers. The runs take the type and collation of the
-- title column (CREATE ... SELECT), so letter case and accents compare as
-- the LIKE compares them. A row in item_ngrams_complete says that the
-- triggers exist and every item was added: the search uses the table only
-- then.
#FAILSAFE# CREATE TABLE item_ngrams (
  PRIMARY KEY (gram, item),
  KEY item_ngrams_item (item)
) SELECT SUBSTRING(title, 1, 4) AS gram, idx AS item FROM items WHERE 1 = 0;
#FAILSAFE# CREATE TABLE item_ngram_positions (
  n SMALLINT NOT NULL PRIMARY KEY
);
#FAILSAFE# CREATE TABLE item_ngrams_complete (
  complete TINYINT NOT NULL PRIMARY KEY
);
-- 1 to 1022: every start of a run in a column of 1024 characters.
#FAILSAFE# INSERT IGNORE INTO item_ngram_positions (n)
  SELECT 1 + a.d + 10 * b.d + 100 * c.d + 1000 * e.d
  FROM (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) a,
       (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) b,
       (SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5
        UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) c,
       (SELECT 0 AS d UNION ALL SELECT 1) e
  WHERE a.d + 10 * b.d + 100 * c.d + 1000 * e.d < 1022;
#FAILSAFE# CREATE TRIGGER items_ngrams_insert AFTER INSERT ON items FOR EACH ROW
BEGIN
  INSERT IGNORE INTO item_ngrams (gram, item)
    SELECT IF(p.n + 3 > CHAR_LENGTH(NEW.artist) OR SUBSTRING(NEW.artist, p.n + 3, 1) = ' ',
              SUBSTRING(NEW.artist, p.n, 3), SUBSTRING(NEW.artist, p.n, 4)), NEW.idx
    FROM item_ngram_positions p
    WHERE p.n <= CHAR_LENGTH(NEW.artist) - 2 AND LOCATE(' ', SUBSTRING(NEW.artist, p.n, 3)) = 0;
  INSERT IGNORE INTO item_ngrams (gram, item)
    SELECT IF(p.n + 3 > CHAR_LENGTH(NEW.title) OR SUBSTRING(NEW.title, p.n + 3, 1) = ' ',
              SUBSTRING(NEW.title, p.n, 3), SUBSTRING(NEW.title, p.n, 4)), NEW.idx
    FROM item_ngram_positions p
    WHERE p.n <= CHAR_LENGTH(NEW.title) - 2 AND LOCATE(' ', SUBSTRING(NEW.title, p.n, 3)) = 0;
  INSERT IGNORE INTO item_ngrams (gram, item)
    SELECT IF(p.n + 3 > CHAR_LENGTH(NEW.externalid) OR SUBSTRING(NEW.externalid, p.n + 3, 1) = ' ',
              SUBSTRING(NEW.externalid, p.n, 3), SUBSTRING(NEW.externalid, p.n, 4)), NEW.idx
    FROM item_ngram_positions p
    WHERE p.n <= CHAR_LENGTH(NEW.externalid) - 2 AND LOCATE(' ', SUBSTRING(NEW.externalid, p.n, 3)) = 0;
END;
#FAILSAFE# CREATE TRIGGER items_ngrams_update AFTER UPDATE ON items FOR EACH ROW
BEGIN
  IF NOT (NEW.idx = OLD.idx AND NEW.artist <=> OLD.artist AND NEW.title <=> OLD.title
          AND NEW.externalid <=> OLD.externalid) THEN
    DELETE FROM item_ngrams WHERE item = OLD.idx;
    INSERT IGNORE INTO item_ngrams (gram, item)
      SELECT IF(p.n + 3 > CHAR_LENGTH(NEW.artist) OR SUBSTRING(NEW.artist, p.n + 3, 1) = ' ',
                SUBSTRING(NEW.artist, p.n, 3), SUBSTRING(NEW.artist, p.n, 4)), NEW.idx
      FROM item_ngram_positions p
      WHERE p.n <= CHAR_LENGTH(NEW.artist) - 2 AND LOCATE(' ', SUBSTRING(NEW.artist, p.n, 3)) = 0;
    INSERT IGNORE INTO item_ngrams (gram, item)
      SELECT IF(p.n + 3 > CHAR_LENGTH(NEW.title) OR SUBSTRING(NEW.title, p.n + 3, 1) = ' ',
                SUBSTRING(NEW.title, p.n, 3), SUBSTRING(NEW.title, p.n, 4)), NEW.idx
      FROM item_ngram_positions p
      WHERE p.n <= CHAR_LENGTH(NEW.title) - 2 AND LOCATE(' ', SUBSTRING(NEW.title, p.n, 3)) = 0;
    INSERT IGNORE INTO item_ngrams (gram, item)
      SELECT IF(p.n + 3 > CHAR_LENGTH(NEW.externalid) OR SUBSTRING(NEW.externalid, p.n + 3, 1) = ' ',
                SUBSTRING(NEW.externalid, p.n, 3), SUBSTRING(NEW.externalid, p.n, 4)), NEW.idx
      FROM item_ngram_positions p
      WHERE p.n <= CHAR_LENGTH(NEW.externalid) - 2 AND LOCATE(' ', SUBSTRING(NEW.externalid, p.n, 3)) = 0;
  END IF;
END;
#FAILSAFE# CREATE TRIGGER items_ngrams_delete AFTER DELETE ON items FOR EACH ROW
BEGIN
  DELETE FROM item_ngrams WHERE item = OLD.idx;
END;
-- The items written before the triggers existed, once: a column at a time,
-- so that nothing has to be held in between.
#FAILSAFE# INSERT IGNORE INTO item_ngrams (gram, item)
  SELECT IF(p.n + 3 > CHAR_LENGTH(i.artist) OR SUBSTRING(i.artist, p.n + 3, 1) = ' ',
            SUBSTRING(i.artist, p.n, 3), SUBSTRING(i.artist, p.n, 4)), i.idx
  FROM items i JOIN item_ngram_positions p ON p.n <= CHAR_LENGTH(i.artist) - 2
  WHERE LOCATE(' ', SUBSTRING(i.artist, p.n, 3)) = 0 AND NOT EXISTS (SELECT 1 FROM item_ngrams_complete)
    AND (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()
         AND trigger_name IN ('items_ngrams_insert', 'items_ngrams_update', 'items_ngrams_delete')) = 3;
#FAILSAFE# INSERT IGNORE INTO item_ngrams (gram, item)
  SELECT IF(p.n + 3 > CHAR_LENGTH(i.title) OR SUBSTRING(i.title, p.n + 3, 1) = ' ',
            SUBSTRING(i.title, p.n, 3), SUBSTRING(i.title, p.n, 4)), i.idx
  FROM items i JOIN item_ngram_positions p ON p.n <= CHAR_LENGTH(i.title) - 2
  WHERE LOCATE(' ', SUBSTRING(i.title, p.n, 3)) = 0 AND NOT EXISTS (SELECT 1 FROM item_ngrams_complete)
    AND (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()
         AND trigger_name IN ('items_ngrams_insert', 'items_ngrams_update', 'items_ngrams_delete')) = 3;
#FAILSAFE# INSERT IGNORE INTO item_ngrams (gram, item)
  SELECT IF(p.n + 3 > CHAR_LENGTH(i.externalid) OR SUBSTRING(i.externalid, p.n + 3, 1) = ' ',
            SUBSTRING(i.externalid, p.n, 3), SUBSTRING(i.externalid, p.n, 4)), i.idx
  FROM items i JOIN item_ngram_positions p ON p.n <= CHAR_LENGTH(i.externalid) - 2
  WHERE LOCATE(' ', SUBSTRING(i.externalid, p.n, 3)) = 0 AND NOT EXISTS (SELECT 1 FROM item_ngrams_complete)
    AND (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()
         AND trigger_name IN ('items_ngrams_insert', 'items_ngrams_update', 'items_ngrams_delete')) = 3;
#FAILSAFE# INSERT IGNORE INTO item_ngrams_complete (complete)
  SELECT 1 FROM DUAL WHERE (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()
         AND trigger_name IN ('items_ngrams_insert', 'items_ngrams_update', 'items_ngrams_delete')) = 3
