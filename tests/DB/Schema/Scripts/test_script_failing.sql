CREATE TABLE script_test (id INT);
INSERT INTO script_test (id) VALUES (1);
INSERT INTO missing_table (id) VALUES (2);
INSERT INTO script_test (id) VALUES (3)
