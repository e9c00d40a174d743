#pragma once

#include "Decimal.h"
#include "KvDocument.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class TKvDB;
class TKvDataset;

// One line of a transfer: one per goods. qtyada is the stock in the source warehouse in base
// units; qty is in the line's unit.
struct TMutasiLine {
    QString kodebarang;
    QString kode;
    QString namabarang;
    Decimal qty;
    Decimal qtyada;
    QVariant idsatuan;
    QString satuan;
};

struct TMutasiUnit {
    QVariant idsatuan;
    QString satuan;
};

// The stock transfer ("Mutasi Barang") between two warehouses: header, lines in the connection's
// own working table `mutasistok_detailtemp`, and its save through the documents' one pattern. The
// save checks every line's quantity (in base units, per goods) against the source's stock again
// under the goods lock: another workstation may have taken it since the line was entered.
class TMutasiDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int MemoMaxLength = 100;

    explicit TMutasiDocument(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TMutasiDocument() override;

    TKvDataset* qryTemp = nullptr;

    void New(const QDateTime& now);
    // "Data tidak ditemukan" when it is gone; "Qty Tersedia" is the source's stock now.
    void Load(const QString& nomutasistok);
    const QString& nomutasistok() const { return m_nomutasistok; }
    bool isNew() const { return m_nomutasistok.isEmpty(); }
    bool isPosted() const { return m_posted; }

    void SetTanggal(const QDate& tanggal);
    QDate tanggal() const { return m_tanggal; }
    void SetKaryawan(const QVariant& idkaryawan, const QString& nama);
    const QVariant& idkaryawan() const { return m_idkaryawan; }
    const QString& karyawan() const { return m_karyawan; }
    // The source warehouse; another one than the current empties the lines (their stock was the
    // old source's). Returns whether lines were emptied.
    bool SetAsal(const QVariant& idgudang, const QString& nama);
    const QVariant& idgudangAsal() const { return m_idasal; }
    const QString& gudangAsal() const { return m_asal; }
    // The destination; the source itself is refused with SameWarehouseMessage.
    void SetTujuan(const QVariant& idgudang, const QString& nama);
    const QVariant& idgudangTujuan() const { return m_idtujuan; }
    const QString& gudangTujuan() const { return m_tujuan; }
    void SetMemo(const QString& memo);
    const QString& memo() const { return m_memo; }
    static QString SameWarehouseMessage();

    // --- lines --------------------------------------------------------------------------------
    QList<TMutasiLine> Lines() const;
    TMutasiLine Line(const QString& kodebarang) const;
    int LineCount() const;
    // The goods search suffix: goods in the source with stock above 0, not on a line.
    QString GoodsSearchSuffix() const;
    // The goods the pick offers with exactly the code kode (trimmed); empty when none.
    QString OfferedGoods(const QString& kode) const;
    // Puts goods kodebarang on the line of goods replacing (empty: a new line): base unit,
    // quantity 0, the source's stock. Refused without a source ("Gudang Asal harus diisi") and for
    // goods the pick does not offer (kept elsewhere, no stock, already on a line).
    void SetGoods(const QString& replacing, const QString& kodebarang);
    // The quantity to move. Returns the message to tell when it was corrected: above the stock it
    // becomes the stock ("Qty melebihi stok persediaan"), below 0 it becomes 0 ("Qty tidak boleh
    // minus."); empty when taken as given.
    QString SetQty(const QString& kodebarang, const Decimal& qty);
    // Another unit of the goods; the quantity is capped at the stock as above.
    QString SetUnit(const QString& kodebarang, const QVariant& idsatuan);
    QList<TMutasiUnit> Units(const QString& kodebarang) const;
    void RemoveLine(const QString& kodebarang);
    void ClearLines();

    // --- save ---------------------------------------------------------------------------------
    // "Karyawan", "Gudang Asal", "Gudang Tujuan": the first left empty, or empty.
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

    static void DeleteStatements(TKvDB* db, const QString& nomutasistok);

Q_SIGNALS:
    void linesChanged();

private:
    void exec(const QString& sql) const;
    void reloadLines();
    void writeLine(const QString& replacing, const TMutasiLine& line);
    // Caps line.qty at the stock; the message, or empty.
    QString cap(TMutasiLine& line) const;
    int iduser() const;

    TKvDB* m_db;
    QString m_nomutasistok;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    QDate m_tanggal;
    QVariant m_idkaryawan;
    QString m_karyawan;
    QVariant m_idasal;
    QString m_asal;
    QVariant m_idtujuan;
    QString m_tujuan;
    QString m_memo;
    int m_iduser = -1;
};
