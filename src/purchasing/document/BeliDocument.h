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

// One line of the purchase as the working table holds it. Prices and discounts are per unit of
// the line's unit; hargabelitemp is the purchase price of one base unit, from which a unit change
// prices the line again. hargajual is the goods' tier-1 selling price in that tier's own unit
// (idsatuanjual), hargajual_lama what it was before this purchase.
struct TBeliLine {
    int nourut = 0;
    QString kodebarang;
    QString kode;
    QString namabarang;
    Decimal qty;
    QVariant idsatuan;
    QString satuan;
    Decimal hargabeli;
    Decimal hargabelitemp;
    Decimal diskpersen;
    Decimal disknominal;
    Decimal disknilai;
    QString diskabc;
    Decimal diskabcnominal;
    Decimal disktotal;
    Decimal hargajual;
    Decimal subtotal;
    QString memo;
    Decimal hargajual_lama;
};

// A unit the line's goods is bought in: the base unit (factor 1) and each further unit.
struct TBeliUnit {
    QVariant idsatuan;
    QString satuan;
};

// The purchase being entered or changed: its header, its lines in the connection's own working
// table `belidetailtemp`, the totals, and its save through the documents' one pattern (header,
// supplier and goods locked, the debt limit checked again under the locks, "Beli" number, `beli`
// and `belidetail` written, `sp_kartu_stok_beli` called, one transaction).
//
// Every operation checks its input first and throws EKvError with one Indonesian message;
// nothing is changed then. qryTemp is re-read after every change of the lines.
class TBeliDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int CashTerm = 1;
    static constexpr int NoNotaMaxLength = 30;
    static constexpr int LineMemoMaxLength = 50;

    // db null: the module's connection. Creates the working table when the connection has none
    // yet and empties it.
    explicit TBeliDocument(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TBeliDocument() override;

    TKvDataset* qryTemp = nullptr; // "select * from belidetailtemp", in line order

    // --- the purchase -------------------------------------------------------------------------
    // A new purchase dated today (the server's clock): no lines, cash term, no supplier.
    void New(const QDate& today);
    // The stored purchase nofaktur with its lines; EKvError "Data tidak ditemukan" when it is
    // gone. A posted purchase loads but cannot be saved (the save refuses it).
    void Load(const QString& nofaktur);
    const QString& nofaktur() const { return m_nofaktur; }
    bool isNew() const { return m_nofaktur.isEmpty(); }
    bool isPosted() const { return m_posted; }

    // --- header -------------------------------------------------------------------------------
    // "No. Faktur": the supplier's own invoice number; off stores NULL.
    void SetNoNota(bool on, const QString& nonota);
    bool noNotaOn() const { return m_nonotaOn; }
    const QString& nonota() const { return m_nonota; }
    void SetTanggal(const QDate& tanggal);
    QDate tanggal() const { return m_tanggal; }
    void SetKaryawan(const QVariant& idkaryawan, const QString& nama);
    const QVariant& idkaryawan() const { return m_idkaryawan; }
    const QString& karyawan() const { return m_karyawan; }
    void SetGudang(const QVariant& idgudang, const QString& asalgudang);
    const QVariant& idgudang() const { return m_idgudang; }
    const QString& asalgudang() const { return m_asalgudang; }
    void SetSupplier(const QVariant& idsupplier, const QString& nama, const QString& alamat,
                     const QString& telp);
    const QVariant& idsupplier() const { return m_idsupplier; }
    const QString& supplier() const { return m_supplier; }
    const QString& alamat() const { return m_alamat; }
    const QString& telp() const { return m_telp; }
    // The payment term; the due date becomes the purchase date plus its years, months and days.
    void SetTermin(const QVariant& idtermin, const QString& termin, int hari, int bulan, int tahun);
    const QVariant& idtermin() const { return m_idtermin; }
    const QString& termin() const { return m_termin; }
    bool isCash() const;
    void SetJatuhTempo(const QDate& jatuhtempo);
    QDate jatuhtempo() const { return m_jatuhtempo; }
    void SetMemo(const QString& memo) { m_memo = memo; }
    const QString& memo() const { return m_memo; }

    // Document discounts and tax on the subtotal S: percent (0 to 100), plain amount (0 up to S),
    // the cascade "a+b+c" (its amount follows S), tax percent (0 to 100).
    void SetDiskPersen(const Decimal& percent);
    void SetDiskNilai(const Decimal& amount);
    void SetDiskABC(const QString& notation);
    void SetPajakPersen(const Decimal& percent);
    const Decimal& diskpersen() const { return m_diskpersen; }
    const Decimal& disknilai() const { return m_disknilai; }
    const QString& diskabc() const { return m_diskabc; }
    const Decimal& pajakpersen() const { return m_pajakpersen; }
    TDocumentTotals Totals() const;

    // --- lines --------------------------------------------------------------------------------
    QList<TBeliLine> Lines() const;
    TBeliLine Line(int nourut) const; // EKvError when there is no such line
    int LineCount() const;

    // The goods search's filter: every goods once, none already on a line.
    QString GoodsSearchSuffix() const;
    // The goods with exactly the code kode that the search offers (a typed code); an empty
    // record when there is none.
    TBarangRecord OfferedGoods(const QString& kode) const;

    // Puts the goods on line nourut (0: a new line): base unit, quantity 1, no discounts, priced
    // at its cost price; Harga Jual is its tier-1 price. Returns the line's number.
    int SetGoods(int nourut, const TBarangRecord& goods);
    // Each recomputes the line's discounts and subtotal.
    void SetQty(int nourut, const Decimal& qty);
    void SetUnit(int nourut, const QVariant& idsatuan);
    void SetHargaBeli(int nourut, const Decimal& price);
    void SetLineDiskPersen(int nourut, const Decimal& percent);
    void SetLineDiskNilai(int nourut, const Decimal& amount);
    void SetLineDiskABC(int nourut, const QString& notation);
    void SetHargaJual(int nourut, const Decimal& price);
    void SetLineMemo(int nourut, const QString& memo);
    void RemoveLine(int nourut);
    void ClearLines();
    // The units the line's goods is bought in, base unit first.
    QList<TBeliUnit> Units(const QString& kodebarang) const;

    // --- save ---------------------------------------------------------------------------------
    // The label of the first required field left empty, in the order the save checks them:
    // "Supplier", "Karyawan", "Termin Pembayaran", "Gudang".
    QString MissingField() const;
    void Validate() const;
    // "Hutang anda terhadap supplier ... sudah mencapai batas, ..."
    QString DebtLimitMessage() const;

    TKvDocumentHeader Header() const override;
    QStringList GoodsToLock() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& nofaktur) override;
    void Saved(const QString& nofaktur) override;
    // The user whose id the purchase records; the logged-in user when not set.
    void SetUser(int iduser) { m_iduser = iduser; }
    QString Save();

    // What the purchase register's Hapus runs inside its guarded transaction: where the goods'
    // cost price and tier-1 price are still the ones this purchase set, they go back (the cost
    // price of the latest other posted purchase, the tier-1 price it replaced); then the lines
    // and the header go.
    static void DeleteStatements(TKvDB* db, const QString& nofaktur);
    // How the register posts, un-posts and deletes a purchase: un-posting only while no return
    // and no payment (flag or payment line) names it; its card rows are kind 2.
    static TKvPostingDef PostingDef();

Q_SIGNALS:
    void linesChanged();

private:
    void exec(const QString& sql) const;
    void reloadLines();
    void writeLine(const TBeliLine& line);
    static void recompute(TBeliLine& line);
    void checkLine(const TBeliLine& line) const;
    int iduser() const;

    TKvDB* m_db;
    QString m_nofaktur;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    bool m_nonotaOn = true;
    QString m_nonota;
    QDate m_tanggal;
    QVariant m_idkaryawan;
    QString m_karyawan;
    QVariant m_idgudang;
    QString m_asalgudang;
    QVariant m_idsupplier;
    QString m_supplier;
    QString m_alamat;
    QString m_telp;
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
