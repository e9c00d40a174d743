#pragma once

#include "TypeUnit.h"

#include <QDate>
#include <QString>

// The data of a document's printed note (invoice, receipt, delivery note, payment note ...):
// the statement of each document kind and the template it is printed with.
//
// The statements return one row per document line with the header repeated on every row.
// In the sales and purchase notes, where a header column and a line column share a name, the
// line keeps the name and the header's column gets "nota" appended (memonota, subtotalnota ...),
// so that a template never depends on which of two equal names the report engine picks.

// The statement of the kind's note for the document numbered key (quoted here). For dokRating
// key is the rest of the statement (conditions, grouping, order), appended as it is; for
// dokLapKasir only a report of serverDate is found. Empty for dokBarang and unknown kinds.
QString NotaQuerySQL(NDokumen kind, const QString& key, const QDate& serverDate);

// File name of the kind's template in the report folder ("NotaPenjualan.fr3" ...); empty when
// the kind has no note.
QString NotaTemplateName(NDokumen kind);
