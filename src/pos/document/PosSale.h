#pragma once

#include "Decimal.h"
#include "DocumentCalc.h"
#include "KvDocument.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TKvDB;

// A unit the goods is sold in at the till, priced at the sale's tier.
struct TPosUnit {
    int idsatuan = 0;
    QString satuan;
    Decimal factor = Decimal(1); // base units in one of this unit
    Decimal price;               // per one of this unit
};

// A goods as a scan or the goods search finds it.
struct TPosGoods {
    QString kodebarang; // empty: nothing found
    QString kode;
    QString barcode;
    QString nama;
    QString grup;
    int idsatuan = 0; // base unit
    QString satuan;
    Decimal price; // one base unit at the sale's tier
    Decimal stock; // in the sale's warehouse, base units
    bool matchedKey = false;

    bool isNull() const { return kodebarang.isEmpty(); }
    bool isService() const;
};

// The discount of one item, per unit of its price.
struct TPosItemDiscount {
    Decimal diskpersen;
    Decimal disknominal; // the percent as an amount
    Decimal disknilai;
    QString diskabc = QStringLiteral("0+0+0");
    Decimal diskabcnominal;
    Decimal disktotal;

    // The three amounts on price, from percent, amount and notation.
    static TPosItemDiscount On(const Decimal& price, const Decimal& diskpersen, const Decimal& disknilai,
                               const QString& diskabc);
    bool isZero() const { return disktotal.isZero() && diskpersen.isZero() && disknilai.isZero(); }
};

// One line of the sale. Quantity, price and discounts are in the line's unit.
struct TPosLine {
    int nourut = 0;
    QString kodebarang;
    QString kode;
    QString namabarang;
    QString grup;
    Decimal qty;
    int idsatuan = 0;
    QString satuan;
    Decimal factor = Decimal(1);
    Decimal hargajual;
    TPosItemDiscount disc;
    Decimal subtotal;
    bool bonus = false; // a free line: its discount is its price

    bool isService() const;
    Decimal baseQty() const { return ToBaseQty(qty, factor); }
};

// What the cashier gives in the payment dialog.
struct TPosPayment {
    Decimal diskpersen;
    Decimal disknilai;
    QString diskabc = QStringLiteral("0+0+0");
    Decimal pajakpersen;
    Decimal bayar;
};

// The figures of the payment: the document totals, the rounding to 100 and what is due.
struct TPosPaymentTotals {
    TDocumentTotals doc;
    Decimal pembulatan;
    Decimal due;     // doc.total + pembulatan
    Decimal bayar;   // as given
    Decimal kembali; // bayar - due
};

// What a scan did.
struct TPosScan {
    enum Kind { NotFound, Added, Entry } kind = NotFound;
    TPosGoods goods;
    int nourut = 0; // the added line
};

// The sale at the till. Its lines live in memory, so a dropped connection loses nothing; the
// save writes them as a posted sales invoice through SaveDocument (goods locked in key order,
// stock checked again in base units, card rows by sp_kartu_stok_jual) and draws the
// "PenjualanPOS" number as the last statement before the commit, so that tills do not queue
// on the numbering row while their lines are written.
//
// Every operation checks its input first and throws EKvError with one Indonesian message;
// nothing is changed then.
class TPosSale : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int NamaMaxLength = 50;

    explicit TPosSale(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TPosSale() override;

    TKvDB* db() const { return m_db; }

    // --- header -------------------------------------------------------------------------------
    // The customer and his price tier (a tier without prices falls back to tier 1).
    void SetPelanggan(int idpelanggan, const QString& nama, int idharga);
    int idpelanggan() const { return m_idpelanggan; }
    const QString& pelanggan() const { return m_pelanggan; }
    int idharga() const { return m_idharga; }
    void SetTermin(int idtermin, const QString& termin);
    int idtermin() const { return m_idtermin; }
    const QString& termin() const { return m_termin; }
    void SetKaryawan(int idkaryawan) { m_idkaryawan = idkaryawan; }
    int idkaryawan() const { return m_idkaryawan; }
    void SetUser(int iduser) { m_iduser = iduser; }
    int idgudang() const { return m_idgudang; }

    // --- goods --------------------------------------------------------------------------------
    // The goods whose key, bar code or code equals text exactly (control characters a scanner
    // sends are dropped, blanks around it ignored); failing that a scale label. Empty when none.
    TPosGoods Lookup(const QString& text) const;
    // A bar code adds one base unit at once (a scale label its quantity); a goods key or code
    // only fills the entry line. NotFound: "Data barang tidak ada!".
    TPosScan Scan(const QString& text);
    // The goods' units, base unit first, priced at the sale's tier.
    QList<TPosUnit> Units(const QString& kodebarang) const;
    TPosUnit Unit(const QString& kodebarang, int idsatuan) const; // EKvError when the goods lacks it
    Decimal Stock(const QString& kodebarang) const;
    // What the sale holds of the goods in base units, bonus lines too; except skips one line.
    Decimal Held(const QString& kodebarang, int except = 0) const;

    // --- lines --------------------------------------------------------------------------------
    // Adds the entry line (and a free bonus line when bonus is above 0) after the checks:
    // quantity above 0, price above 0, discount within the price, and for goods (not services)
    // what the sale then holds within stock. Returns the first line's number.
    int AddLine(const TPosGoods& goods, int idsatuan, const Decimal& qty, const Decimal& price,
                const TPosItemDiscount& disc = {}, const Decimal& bonus = Decimal());
    // Grid edits: each acts on the one line nourut and recomputes its subtotal. A bonus line
    // stays free.
    void SetLineQty(int nourut, const Decimal& qty);
    void SetLineUnit(int nourut, int idsatuan);
    void SetLinePrice(int nourut, const Decimal& price);
    void SetLineDiscount(int nourut, const Decimal& diskpersen, const Decimal& disknilai,
                         const QString& diskabc);
    void RemoveLine(int nourut);
    void Clear();

    const QList<TPosLine>& Lines() const { return m_lines; }
    TPosLine Line(int nourut) const; // EKvError when there is none
    int LineCount() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    Decimal Total() const; // sum of the line subtotals

    // For parking a sale: takes every line out (the sale is then empty), and puts lines back
    // after those on screen, numbered anew, each with its discount parts and bonus flag.
    QList<TPosLine> TakeLines();
    void PutLines(const QList<TPosLine>& lines);

    // --- payment and save ---------------------------------------------------------------------
    // The payment figures: tax on S less every discount, rounding to 100 on the exact amount.
    TPosPaymentTotals PaymentTotals(const TPosPayment& p) const { return PaymentFigures(Total(), p); }
    static TPosPaymentTotals PaymentFigures(const Decimal& subtotal, const TPosPayment& p);
    // "Jumlah pembayaran masih kurang, silakan inputkan dengan benar"
    static QString UnderpaidMessage();
    // Checks and saves the sale; returns its number and empties the sale. When the connection
    // drops while committing, reconnects and looks the number up: stored, the sale counts as
    // saved; not stored, EKvError and the lines stay for another try.
    QString Save(const TPosPayment& payment);
    // The goods search's condition at this till (F1): goods with stock in its warehouse at its
    // tier, services too, none already on a line.
    QString GoodsSearchSuffix() const;
    const QString& lastNumber() const { return m_lastNumber; }

    TKvDocumentHeader Header() const override;
    QStringList GoodsToLock() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& number) override;
    void Saved(const QString& number) override;

    // Test and bench hook: runs inside the save's transaction right before the commit.
    std::function<void()> beforeCommit;
    // How long the numbering row was held by the last save (draw to commit), microseconds.
    qint64 numberingHeldMicros() const { return m_numberingHeld; }

Q_SIGNALS:
    void linesChanged();

private:
    TPosLine& line(int nourut);
    void recompute(TPosLine& l) const;
    void checkStock(const QString& kodebarang, const QString& nama, const QString& grup, const Decimal& extra,
                    int except, const std::optional<Decimal>& known = std::nullopt) const;
    int addLine(const TPosGoods& goods, int idsatuan, const Decimal& qty, const Decimal& price,
                const TPosItemDiscount& disc, const Decimal& bonus, const std::optional<Decimal>& stock);
    bool storedAsOurs(const QString& number) const;
    int iduser() const;

    TKvDB* m_db;
    QList<TPosLine> m_lines;
    int m_nextNourut = 1;
    int m_idpelanggan = 1;
    QString m_pelanggan;
    int m_idharga = 1;
    mutable QHash<QString, QList<TPosUnit>> m_units; // per sale, by kodebarang
    int m_idtermin = 1;
    QString m_termin;
    int m_idkaryawan = 0;
    int m_iduser = -1;
    int m_idgudang = 1;

    // The save in progress.
    TPosPayment m_payment;
    TPosPaymentTotals m_totals;
    QDateTime m_tanggal;
    QString m_drawn;
    QString m_lastNumber;
    qint64 m_numberingHeld = 0;
    QElapsedTimer m_heldTimer;
};
