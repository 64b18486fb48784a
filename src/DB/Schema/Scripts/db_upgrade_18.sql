-- Schema 17 to 18, the same on every engine.
CREATE TABLE item_restrictions (
  item INT NOT NULL REFERENCES items,
  station INT NOT NULL REFERENCES stations,
  hours CHAR(168),
  PRIMARY KEY (item, station)
)
