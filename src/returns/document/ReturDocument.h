#pragma once

#include "Decimal.h"
#include "KvDocument.h"
#include "ReturnKinds.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class TKvDB;
class TKvDataset;

// One line of a return, one per goods. qty and the limit are in the line's unit; qtysisa is what
// the source still holds for this return in base units, the exact figure every check compares.
struct TReturLine {
    QString kodebarang;
    QString kode;
    QString namabarang;
    Decimal qty;
    Decimal limit;
    QVariant idsatuan;
    QString satuan;
    QString memo;
    QVariant idsatuanasli; // the unit the source line is in
    Decimal jumlahkonv;    // its factor
    Decimal qtysisa;
};

struct TReturUnit {
    QVariant idsatuan;
    QString satuan;
};

// A sales or purchase return (the direction is the kind): goods of one posted source document
// taken back, never more of a goods than the source holds less what every other return and
// exchange of it already takes. Lines live in the connection's working table of the kind. The
// save locks the source and the goods, checks every limit again (and, for goods leaving the
// warehouse, its stock), writes the header and the lines of quantity above 0, posts them with
// the kind's stock procedure and marks the source's `retur` flag.
class TReturDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    TReturDocument(const TReturKind& kind, TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TReturDocument() override;

    const TReturKind& kind() const { return m_kind; }
    TKvDataset* qryTemp = nullptr; // the working table, in entry order

    void New(const QDateTime& now);
    // "Data tidak ditemukan" when gone. The limits are what is left now, the return's own lines
    // left out.
    void Load(const QString& no);
    const QString& number() const { return m_no; }
    bool isNew() const { return m_no.isEmpty(); }
    bool isPosted() const { return m_posted; }

    // The source document; another one than the current empties the lines. Refused when it
    // does not exist or is not posted. A sales return takes the sale's warehouse as its
    // return warehouse, a purchase return the purchase's (fixed).
    void SetSource(const QString& key);
    const TSourceInfo& source() const { return m_source; }
    void SetTanggal(const QDate& tanggal);
    QDate tanggal() const { return m_tanggal; }
    void SetKaryawan(const QVariant& idkaryawan, const QString& nama);
    const QVariant& idkaryawan() const { return m_idkaryawan; }
    const QString& karyawan() const { return m_karyawan; }
    void SetGudang(const QVariant& idgudang, const QString& nama);
    const QVariant& idgudang() const { return m_idgudang; }
    const QString& gudang() const { return m_gudang; }
    void SetMemo(const QString& memo) { m_memo = memo; }
    const QString& memo() const { return m_memo; }

    // --- lines --------------------------------------------------------------------------------
    // The source's goods not on a line with something left to take back (SourceGoodsSQL rows).
    QString PickSQL() const;
    // What goods still may be taken back, in base units (the return's own lines left out).
    Decimal Returnable(const QString& kodebarang) const;
    QList<TReturLine> Lines() const;
    TReturLine Line(const QString& kodebarang) const;
    int LineCount() const;
    // Puts goods on the line of replacing (empty: a new line) in the source line's unit with
    // quantity 0. Refused without a source, for goods not on it, on another line, or with
    // nothing left ("Data salah atau barang telah diretur semua").
    void SetGoods(const QString& replacing, const QString& kodebarang);
    // Returns the message when the quantity was cut to the limit; refuses a negative one.
    QString SetQty(const QString& kodebarang, const Decimal& qty);
    // The source line's unit or the base unit; the limit follows, the quantity is cut to it.
    QString SetUnit(const QString& kodebarang, const QVariant& idsatuan);
    void SetLineMemo(const QString& kodebarang, const QString& memo);
    QList<TReturUnit> Units(const QString& kodebarang) const;
    void RemoveLine(const QString& kodebarang);
    void ClearLines();

    // --- save ---------------------------------------------------------------------------------
    QString MissingField() const;
    void Validate() const;
    TKvDocumentHeader Header() const override;
    QList<TKvDocumentRef> Sources() const override;
    QStringList GoodsToLock() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& number) override;
    void Saved(const QString& number) override;
    void SetUser(int iduser) { m_iduser = iduser; }
    QString Save();

    // The register's delete: lines, header, then the source's flag: set while another return
    // names it.
    static void DeleteStatements(const TReturKind& kind, TKvDB* db, const QString& no);
    static TKvPostingDef PostingDef(const TReturKind& kind);
    // After a register posts a return whose goods leave the warehouse: refused when that drove
    // a goods' stock below zero.
    static void CheckPostedStock(const TReturKind& kind, TKvDB* db, const QString& no);

Q_SIGNALS:
    void linesChanged();

private:
    void exec(const QString& sql) const;
    void reloadLines();
    void writeLine(const QString& replacing, const TReturLine& line);
    QString cap(TReturLine& line) const;
    int iduser() const;

    const TReturKind& m_kind;
    TKvDB* m_db;
    QString m_no;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    TSourceInfo m_source;
    QDate m_tanggal;
    QVariant m_idkaryawan;
    QString m_karyawan;
    QVariant m_idgudang;
    QString m_gudang;
    QString m_memo;
    int m_iduser = -1;
};

// Stored quantities without trailing zeros, the way a user reads them.
QString QtyText(const Decimal& qty);
// The whole units of a line that base units hold, to four places, rounded down: rounding up
// would take back a fraction more than there is.
Decimal MostInUnit(const Decimal& base, const Decimal& factor);
