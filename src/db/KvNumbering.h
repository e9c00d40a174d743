#pragma once

#include <QString>

class TKvDB;

// Document numbers: a kind's prefix and a seven-digit counter from its tempnomor row,
// drawn by the stored procedure sp_kode.

// Draws the next number of the kind named kindName ("Jual", "mutasi", ...; letter case does
// not matter) on db, or on the module's connection when db is null. Call it inside the save
// transaction: the kind's row stays locked until that transaction ends, and a rolled-back
// save gives its number back. Returns an empty text when no numbering row has that name.
// Throws EDatabaseError on a server error, or when there is no connection at all.
QString NewDocumentNumber(const QString& kindName, TKvDB* db = nullptr);

// Makes sure a numbering row exists for every document kind. Missing rows start at 0 with
// the kind's prefix; existing rows keep their counter and prefix and only get the kind's
// name. Runs on db, or on the module's connection when db is null.
void InitNumbering(TKvDB* db = nullptr);
