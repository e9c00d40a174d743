#pragma once

#include "Decimal.h"
#include "KvDocument.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <utility>

class TKvDB;
class TKvDataset;

// One line of a stock adjustment as the working table holds it: the counted quantity ("Sekarang"),
// the stock the card shows as at the adjustment date ("Sebelum") and their difference ("Adjust"),
// all in the line's unit (the goods' base unit when picked here).
struct TPenyesuaianLine {
    int nourut = 0;
    QString kodebarang;
    QString kode;
    QString namabarang;
    QVariant idgudang;
    QString asalgudang;
    Decimal qty;
    Decimal qtyada;
    Decimal qtyadj;
    QVariant idsatuan;
    QString satuan;
    Decimal harga;
    QString memo;
};

// The stock adjustment ("Penyesuaian Stok", also the opening stock): header, lines in the
// connection's own working table `stoktaking_detailtemp` (one per goods and warehouse), total and
// its save through the documents' one pattern. Under the goods lock the save reads the stock before
// again, so a movement booked since the pick is not counted twice: the stored adjustment is always
// the counted quantity minus the card's figure at the moment of writing.
//
// Every operation checks its input first and throws EKvError with one Indonesian message; nothing
// is changed then.
class TPenyesuaianDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int MemoMaxLength = 100;
    static constexpr int LineMemoMaxLength = 50;

    explicit TPenyesuaianDocument(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TPenyesuaianDocument() override;

    TKvDataset* qryTemp = nullptr; // the working lines, in line order

    // A new adjustment dated now: no lines, no kind, no employee.
    void New(const QDateTime& now);
    // The stored adjustment with its lines; "Data tidak ditemukan" when it is gone. "Sebelum" is
    // read again as at the document's date and "Sekarang" is that plus the stored adjustment.
    void Load(const QString& nostoktaking);
    const QString& nostoktaking() const { return m_nostoktaking; }
    bool isNew() const { return m_nostoktaking.isEmpty(); }
    bool isPosted() const { return m_posted; }

    // The lines' "Sebelum" belongs to the date: another date empties the lines (the screen asks
    // first). Returns whether lines were emptied.
    bool SetTanggal(const QDate& tanggal);
    QDate tanggal() const { return m_tanggal; }
    void SetTipe(const QVariant& idtipe, const QString& tipe);
    const QVariant& idtipe() const { return m_idtipe; }
    const QString& tipe() const { return m_tipe; }
    void SetKaryawan(const QVariant& idkaryawan, const QString& nama);
    const QVariant& idkaryawan() const { return m_idkaryawan; }
    const QString& karyawan() const { return m_karyawan; }
    void SetMemo(const QString& memo);
    const QString& memo() const { return m_memo; }

    // --- lines --------------------------------------------------------------------------------
    QList<TPenyesuaianLine> Lines() const;
    TPenyesuaianLine Line(int nourut) const;
    int LineCount() const;
    // Sum of counted quantity x price.
    Decimal Total() const;

    // The goods pick: one row per goods of group "Barang" and each warehouse it is kept in (one
    // row without warehouse for goods kept nowhere), with the stock as at the date.
    QString GoodsPickSQL() const;
    // The one pick row whose code is kode (trimmed): goods key and warehouse (null when kept
    // nowhere); an empty key when the pick offers none or several (kept in two warehouses).
    std::pair<QString, QVariant> OfferedGoods(const QString& kode) const;
    // Puts goods kodebarang in warehouse idgudang (null: none yet) on line nourut (0: a new line):
    // base unit, the tier-1 price per base unit (0 when it has none), "Sebelum" from the card,
    // counted 0 on a new line. The same goods twice in one warehouse is refused. Returns the line.
    int SetGoods(int nourut, const QString& kodebarang, const QVariant& idgudang);
    // Another warehouse for the line: its "Sebelum" is read again for that warehouse.
    void SetGudang(int nourut, const QVariant& idgudang);
    // The counted quantity (not below 0); "Adjust" follows.
    void SetQty(int nourut, const Decimal& qty);
    void SetHarga(int nourut, const Decimal& harga);
    void SetLineMemo(int nourut, const QString& memo);
    void RemoveLine(int nourut);
    void ClearLines();

    // Stock of a goods in a warehouse as at the start of tanggal (base units): rows later that
    // day are not in it, as the adjustment's own row is dated at its start.
    static Decimal StockAsAt(TKvDB* db, const QString& kodebarang, const QVariant& idgudang,
                             const QDate& tanggal);

    // --- save ---------------------------------------------------------------------------------
    // "Tipe", then "Karyawan": the first required field left empty, or empty.
    QString MissingField() const;
    void Validate() const;

    TKvDocumentHeader Header() const override;
    QStringList GoodsToLock() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& number) override;
    void Saved(const QString& number) override;
    void SetUser(int iduser) { m_iduser = iduser; }
    QString Save();

    // What the register's Hapus runs inside its guarded transaction.
    static void DeleteStatements(TKvDB* db, const QString& nostoktaking);

Q_SIGNALS:
    void linesChanged();

private:
    void exec(const QString& sql) const;
    void reloadLines();
    void writeLine(const TPenyesuaianLine& line);
    Decimal factorOf(const TPenyesuaianLine& line) const;
    int iduser() const;

    TKvDB* m_db;
    QString m_nostoktaking;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    QDate m_tanggal;
    QVariant m_idtipe;
    QString m_tipe;
    QVariant m_idkaryawan;
    QString m_karyawan;
    QString m_memo;
    int m_iduser = -1;
    // "Sebelum" per line as read under the lock by the save in progress.
    QMap<int, Decimal> m_lockedBefore;
};
