/*
 * Describes the two sides a payment document can work for, supplier payments and customer
 * receipts, as two fixed records of table, column and wording names. Each record is built once on
 * first use and handed out by reference, so every caller shares it for the program's life. Both
 * fill the same fields as mirrors of each other: each side's own document number is the other
 * side's other number.
 */
#include "PaymentSide.h"

const TPaymentSide& TPaymentSide::Hutang() {
    // A function-local static filled by a lambda is built on the first call, once even if first
    // calls run at the same time, and the returned reference stays valid.
    static const TPaymentSide side = [] {
        TPaymentSide s;
        s.kind = Kind::Hutang;
        s.header = QStringLiteral("pembayaran");
        s.key = QStringLiteral("idpembayaran");
        s.settlement = QStringLiteral("pembayaran_penyelesaian");
        s.means = QStringLiteral("pembayaran_terbayar");
        s.settlementTemp = QStringLiteral("pembayaranPenyelesaianTemp");
        s.meansTemp = QStringLiteral("pembayaranTerbayarTemp");
        s.party = QStringLiteral("supplier");
        s.partyKey = QStringLiteral("idsupplier");
        s.partyLabel = QStringLiteral("Supplier");
        s.source = QStringLiteral("beli");
        // Purchases are named by nofaktur and carry nonota as their other number; Piutang swaps
        // the two.
        s.sourceKey = QStringLiteral("nofaktur");
        s.sourceOther = QStringLiteral("nonota");
        s.sourceNoun = QStringLiteral("pembelian");
        s.flag = QStringLiteral("pembayaran");
        s.numbering = QStringLiteral("PembayaranHutang");
        s.noteKind = 9;
        s.menuId = 27;
        s.debtNoun = QStringLiteral("hutang");
        s.actionNoun = QStringLiteral("pembayaran");
        s.verb = QStringLiteral("bayar");
        return s;
    }();
    return side;
}

const TPaymentSide& TPaymentSide::Piutang() {
    static const TPaymentSide side = [] {
        TPaymentSide s;
        s.kind = Kind::Piutang;
        s.header = QStringLiteral("penerimaan");
        s.key = QStringLiteral("idpenerimaan");
        s.settlement = QStringLiteral("penerimaan_penyelesaian");
        s.means = QStringLiteral("penerimaan_terbayar");
        s.settlementTemp = QStringLiteral("PenerimaanPenyelesaianTemp");
        s.meansTemp = QStringLiteral("PenerimaanTerbayarTemp");
        s.party = QStringLiteral("pelanggan");
        s.partyKey = QStringLiteral("idpelanggan");
        s.partyLabel = QStringLiteral("Pelanggan");
        s.source = QStringLiteral("jual");
        s.sourceKey = QStringLiteral("nonota");
        s.sourceOther = QStringLiteral("nofaktur");
        s.sourceNoun = QStringLiteral("penjualan");
        s.flag = QStringLiteral("penerimaan");
        s.numbering = QStringLiteral("PenerimaanPiutang");
        s.noteKind = 10;
        s.menuId = 28;
        s.debtNoun = QStringLiteral("piutang");
        s.actionNoun = QStringLiteral("penerimaan");
        s.verb = QStringLiteral("terima");
        return s;
    }();
    return side;
}

QString TPaymentSide::SourceTitle() const {
    // Only the first letter is capitalised: "pembelian" gives "Pembelian", and an empty noun gives
    // an empty title.
    return sourceNoun.left(1).toUpper() + sourceNoun.mid(1);
}
