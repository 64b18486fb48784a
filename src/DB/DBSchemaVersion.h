#pragma once

// The schema version a library database carries in its config table.

class ISQLConnection;

// "SELECT value FROM config WHERE name='schemaversion'" as an integer;
// raises EDBBackendException "Unable to retrieve schema version" when the
// row is missing or holds no number.
int GetSchemaVersion(ISQLConnection& iConnection);
