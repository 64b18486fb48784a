-- A comment on the first line; the statement below must still run.
CREATE TABLE script_test (id INT, name VARCHAR(40)); -- a trailing comment
-- a line comment with a ; in it
INSERT INTO script_test (id, name) VALUES (1, 'a;b');
/* a block comment; with a semicolon */
INSERT INTO script_test (id, name) VALUES (2, 'it''s');
#FAILSAFE# INSERT INTO missing_table (id) VALUES (3);
INSERT INTO script_test (id, name) VALUES (4, '-- not a comment')
-- nothing but a comment after the last statement
