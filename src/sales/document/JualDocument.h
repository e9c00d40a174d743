#pragma once

#include "BarangRecord.h"
#include "Decimal.h"
#include "DocumentCalc.h"
#include "KvDocument.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class TKvDB;
class TKvDataset;

// One line of the invoice as the working table holds it. Prices and discounts are per unit of
// the line's unit; hargajualtemp is the exact price of one base unit, from which a unit change
// prices the line again.
struct TJualLine {
    int nourut = 0;
    QString kodebarang;
    QString kode;
    QString namabarang;
    QString grup;
    Decimal qty;
    Decimal qtyada; // stock in the invoice's warehouse, base units
    QVariant idsatuan;
    QString satuan;
    Decimal hargajual;
    Decimal hargajualtemp;
    Decimal diskpersen;
    Decimal disknominal;
    Decimal disknilai;
    QString diskabc;
    Decimal diskabcnominal;
    Decimal disktotal;
    Decimal subtotal;
    QString memo;

    bool isService() const;
};

// A unit the line's goods is sold in: the base unit (factor 1) and each further unit.
struct TJualUnit {
    QVariant idsatuan;
    QString satuan;
};

// The sales invoice being entered or changed: its header, its lines in the connection's own
// working table `jualdetailtemp`, the totals, and its save through the documents' one pattern
// (header and goods locked, stock and credit limit checked again under the locks, "Jual"
// number, `jual` and `jualdetail` written, `sp_kartu_stok_jual` called, one transaction).
//
// Every operation checks its input first and throws EKvError with one Indonesian message;
// nothing is changed then. qryTemp is re-read after every change of the lines.
class TJualDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int CashTerm = 1;
    static constexpr int NoFakturMaxLength = 20;
    static constexpr int LineMemoMaxLength = 50;

    // db null: the module's connection. Creates the working table when the connection has none
    // yet and empties it.
    explicit TJualDocument(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TJualDocument() override;

    TKvDataset* qryTemp = nullptr; // "select * from jualdetailtemp", in line order

    // --- the invoice ------------------------------------------------------------------------
    // A new invoice dated now (the server's clock): no lines, cash term, no customer.
    void New(const QDateTime& now);
    // The stored invoice nonota with its lines; EKvError "Data tidak ditemukan" when it is gone.
    // A posted invoice loads but cannot be saved (the save refuses it).
    void Load(const QString& nonota);
    const QString& nonota() const { return m_nonota; }
    bool isNew() const { return m_nonota.isEmpty(); }
    bool isPosted() const { return m_posted; }

    // --- header -------------------------------------------------------------------------------
    // "No Faktur": the printed invoice number; off stores NULL.
    void SetNoFaktur(bool on, const QString& nofaktur);
    bool noFakturOn() const { return m_nofakturOn; }
    const QString& nofaktur() const { return m_nofaktur; }
    // The invoice date; a stored invoice keeps its time of day, a new one gets the save's time.
    void SetTanggal(const QDate& tanggal);
    QDate tanggal() const { return m_tanggal.date(); }
    void SetKaryawan(const QVariant& idkaryawan, const QString& nama);
    const QVariant& idkaryawan() const { return m_idkaryawan; }
    const QString& karyawan() const { return m_karyawan; }
    // The warehouse: the lines' available stock is read again for it.
    void SetGudang(const QVariant& idgudang, const QString& asalgudang);
    const QVariant& idgudang() const { return m_idgudang; }
    const QString& asalgudang() const { return m_asalgudang; }
    // The customer and the price tier his lines are priced at. Another customer empties the lines,
    // whose prices were his predecessor's; the same customer again keeps them. Returns whether
    // the lines were emptied.
    bool SetPelanggan(const QVariant& idpelanggan, const QString& nama, const QString& alamat, int idharga);
    const QVariant& idpelanggan() const { return m_idpelanggan; }
    const QString& pelanggan() const { return m_pelanggan; }
    const QString& alamat() const { return m_alamat; }
    int idharga() const { return m_idharga; }
    // The payment term; the due date becomes the invoice date plus its years, months and days.
    void SetTermin(const QVariant& idtermin, const QString& termin, int hari, int bulan, int tahun);
    const QVariant& idtermin() const { return m_idtermin; }
    const QString& termin() const { return m_termin; }
    bool isCash() const;
    void SetJatuhTempo(const QDate& jatuhtempo);
    QDate jatuhtempo() const { return m_jatuhtempo; }
    void SetMemo(const QString& memo) { m_memo = memo; }
    const QString& memo() const { return m_memo; }

    // Document discounts and tax, taken from the subtotal S: percent (0 to 100), plain amount
    // (0 up to S), the cascade "a+b+c" (its amount follows S), tax percent (0 to 100).
    void SetDiskPersen(const Decimal& percent);
    void SetDiskNilai(const Decimal& amount);
    void SetDiskABC(const QString& notation);
    void SetPajakPersen(const Decimal& percent);
    const Decimal& diskpersen() const { return m_diskpersen; }
    const Decimal& disknilai() const { return m_disknilai; }
    const QString& diskabc() const { return m_diskabc; }
    const Decimal& pajakpersen() const { return m_pajakpersen; }
    // S (the sum of the line subtotals), the document discounts, tax and total.
    TDocumentTotals Totals() const;

    // --- lines --------------------------------------------------------------------------------
    QList<TJualLine> Lines() const;
    TJualLine Line(int nourut) const; // EKvError when there is no such line
    int LineCount() const;

    // The goods search's filter: goods kept in the invoice's warehouse at the customer's tier,
    // not already on a line, and every service once at that tier (stock 0).
    QString GoodsSearchSuffix() const;
    // The goods the search offers with exactly the code kode (a typed code); an empty record when
    // it offers none or several.
    TBarangRecord OfferedGoods(const QString& kode) const;
    // Why a goods cannot be looked up yet ("Pelanggan harus diisi"), by label, or empty.
    QString LookupMissingField() const;

    // Puts the goods on line nourut (0: a new line): base unit, quantity 1, no discounts, the
    // base-unit price rounded to whole rupiah. Returns the line's number.
    int SetGoods(int nourut, const TBarangRecord& goods);
    // Each recomputes the line's discounts and subtotal. SetQty and SetUnit cap the quantity at
    // the stock in base units (services are not capped) and return true when they did.
    bool SetQty(int nourut, const Decimal& qty);
    bool SetUnit(int nourut, const QVariant& idsatuan);
    void SetLineDiskPersen(int nourut, const Decimal& percent);
    void SetLineDiskNilai(int nourut, const Decimal& amount);
    void SetLineDiskABC(int nourut, const QString& notation);
    void SetLineMemo(int nourut, const QString& memo);
    void RemoveLine(int nourut);
    void ClearLines();
    // The units the line's goods is sold in, base unit first.
    QList<TJualUnit> Units(const QString& kodebarang) const;

    // --- save ---------------------------------------------------------------------------------
    // The label of the first required field left empty, in the order the save checks them:
    // "nofaktur" (when ticked), "Pelanggan", "Karyawan", "Termin Pembayaran", "Gudang".
    QString MissingField() const;
    // Everything the save refuses before it writes (required fields, quantities, discounts,
    // lengths), as EKvError.
    void Validate() const;
    // "Jumlah hutang pelanggan ... telah mencapai batas, ..."
    QString CreditLimitMessage() const;

    TKvDocumentHeader Header() const override;
    QStringList GoodsToLock() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& nonota) override;
    void Saved(const QString& nonota) override;
    // The user whose id the invoice records; the logged-in user when not set.
    void SetUser(int iduser) { m_iduser = iduser; }
    // SaveDocument in a transaction of its own. Returns the number.
    QString Save();

    // What the sales register's Hapus runs inside its guarded transaction: the lines and the header.
    static void DeleteStatements(TKvDB* db, const QString& nonota);

Q_SIGNALS:
    void linesChanged();

private:
    void exec(const QString& sql) const;
    void reloadLines();
    void writeLine(const TJualLine& line);
    // Discounts and subtotal from price, percent, amount and notation.
    static void recompute(TJualLine& line);
    // Caps line.qty at the stock (base units, through the unit factor); true when capped.
    bool capToStock(TJualLine& line) const;
    Decimal factorOf(const TJualLine& line) const;
    QString stockSQL(const QString& goods) const;
    int iduser() const;

    TKvDB* m_db;
    QString m_nonota;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    bool m_nofakturOn = true;
    QString m_nofaktur;
    QDateTime m_tanggal;
    bool m_keepTime = false; // a stored invoice keeps its time of day
    QVariant m_idkaryawan;
    QString m_karyawan;
    QVariant m_idgudang;
    QString m_asalgudang;
    QVariant m_idpelanggan;
    QString m_pelanggan;
    QString m_alamat;
    int m_idharga = 1;
    QVariant m_idtermin;
    QString m_termin;
    int m_terminHari = 0, m_terminBulan = 0, m_terminTahun = 0;
    QDate m_jatuhtempo;
    QString m_memo;
    Decimal m_diskpersen;
    Decimal m_disknilai;
    QString m_diskabc = QStringLiteral("0+0+0");
    Decimal m_pajakpersen;
    int m_iduser = -1;
};
