#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class TKvDB;
class TKvDataset;

// Small pieces every document object needs when it writes its statements.

// An id as SQL text: a whole number, or null (for an invalid, null or blank value). Anything
// else throws EKvError, so nothing that is not a number reaches the statement text.
QString IdSQL(const QVariant& id);
// True for no id: invalid, null or 0.
bool NoId(const QVariant& v);
// A read-only dataset of sql on db (the module's connection when null), opened.
std::unique_ptr<TKvDataset> OpenOn(TKvDB* db, const QString& sql);
// A cascaded discount as a document takes it: it fits its column, every part reads as a number,
// and each is a percentage from 0 to 100; otherwise EKvError naming label.
void CheckDiskonABC(const QString& notation, const QString& label);
