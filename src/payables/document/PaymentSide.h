#pragma once

#include <QString>

// What tells a supplier payment from a customer receipt. The two are one mechanism over
// different tables and words, so one document object and one set of screens serve both, each
// given the side it works for.
struct TPaymentSide {
    enum class Kind { Hutang, Piutang };
    Kind kind = Kind::Hutang;

    QString header;     // "pembayaran"
    QString key;        // "idpembayaran"
    QString settlement; // "pembayaran_penyelesaian": which document, how much
    QString means;      // "pembayaran_terbayar": how the money went
    QString settlementTemp;
    QString meansTemp;

    QString party;      // "supplier"
    QString partyKey;   // "idsupplier"
    QString partyLabel; // "Supplier": the required field's label

    QString source;      // "beli": the settled documents
    QString sourceKey;   // "nofaktur": their own number, as the settlement row names it
    QString sourceOther; // "nonota": the other number they carry (the supplier's invoice)
    QString sourceNoun;  // "pembelian"
    QString flag;        // "pembayaran": 1 while some settlement row names the document

    QString numbering; // "PembayaranHutang"
    int noteKind = 0;  // 9
    int menuId = 0;    // 27

    QString debtNoun;   // "hutang"
    QString actionNoun; // "pembayaran"
    QString verb;       // "bayar": what is done to the document ("Jumlah bayar")

    static const TPaymentSide& Hutang();
    static const TPaymentSide& Piutang();

    bool isHutang() const { return kind == Kind::Hutang; }
    // "Pembelian": the settled document's noun with a capital.
    QString SourceTitle() const;
};
