-- Schema 21 to 22: transition templates.
CREATE TABLE transitiontemplates (
  idx INT PRIMARY KEY IDENTITY,
  name NVARCHAR(255),
  description NVARCHAR(4000),
  xmldata NVARCHAR(MAX)
);
CREATE TABLE transitiontemplate_assignment (
  station INT NOT NULL REFERENCES stations,
  subplaylist INT NOT NULL DEFAULT 0,
  weekday INT NOT NULL,
  hour INT NOT NULL,
  template INT NOT NULL REFERENCES transitiontemplates,
  PRIMARY KEY (station, subplaylist, weekday, hour)
)
