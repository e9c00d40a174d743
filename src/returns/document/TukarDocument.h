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

// The two line sets of an exchange: the goods given back ("BS" goods) and the replacement goods
// ("standard" goods).
enum class TTukarSide { GiveBack, Replacement };

// One line, one per goods and side. qtymaks is the most that may be given back in base units
// (0: no limit); harga is per unit of the line, hargadasar per base unit.
struct TTukarLine {
    QString kodebarang;
    QString kode;
    QString namabarang;
    QVariant idsatuan;
    QString satuan;
    Decimal qty;
    Decimal qtymaks;
    Decimal harga;
    Decimal hargadasar;
    Decimal total;
    QString memo;
};

struct TTukarUnit {
    QVariant idsatuan;
    QString satuan;
};

// A goods exchange with a customer or a supplier (the direction is the kind). The give-back part
// is always there; the replacement part comes with it or later, in the replacement step. With a
// source document, the goods given back are that document's, at most what it still holds after
// every other return and exchange of it, at its net price per base unit. The save locks the
// source and the goods, checks every limit again (and the stock of the goods that leave a
// warehouse), writes the header and the lines above 0 and posts them with the kind's procedure.
class TTukarDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    enum class Mode {
        New,         // a new exchange
        Change,      // a stored, unposted one: everything may change
        Replacement, // a stored one without replacement: only its replacement part is entered
    };

    static constexpr int LineMemoMaxLength = 100;

    TTukarDocument(const TTukarKind& kind, TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TTukarDocument() override;

    const TTukarKind& kind() const { return m_kind; }
    TKvDataset* qryBS = nullptr;       // "select * from GudangBSTemp"
    TKvDataset* qryStandard = nullptr; // "select * from GudangStandardTemp"

    void New(const QDateTime& now);
    // mode Change or Replacement. "Data tidak ditemukan" when gone; the replacement step of an
    // exchange that has its replacement is refused. The give-back limits are what the source
    // holds now, the exchange's own lines left out.
    void Load(const QString& no, Mode mode, const QDateTime& now);
    Mode mode() const { return m_mode; }
    const QString& number() const { return m_no; }
    bool isNew() const { return m_no.isEmpty(); }
    bool isPosted() const { return m_posted; }

    // --- header -------------------------------------------------------------------------------
    // "No Faktur" ticked: the give-back lines come from a source document. Either way both line
    // lists are emptied when the choice changes.
    void SetSourceOn(bool on);
    bool sourceOn() const { return m_sourceOn; }
    // The source document (its party becomes the exchange's); both line lists are emptied.
    void SetSource(const QString& key);
    const TSourceInfo& source() const { return m_source; }
    // The customer or supplier; refused while a source names it.
    void SetParty(const QVariant& id, const QString& nama);
    const QVariant& idparty() const { return m_idparty; }
    const QString& party() const { return m_party; }
    void SetKaryawan(const QVariant& idkaryawan, const QString& nama);
    const QVariant& idkaryawan() const { return m_idkaryawan; }
    const QString& karyawan() const { return m_karyawan; }
    // Another warehouse empties its side's lines (their stock and prices were the old one's).
    void SetGudangBS(const QVariant& id, const QString& nama);
    const QVariant& idgudangBS() const { return m_idbs; }
    const QString& gudangBS() const { return m_bs; }
    void SetGudangStandard(const QVariant& id, const QString& nama);
    const QVariant& idgudangStandard() const { return m_idstd; }
    const QString& gudangStandard() const { return m_std; }
    void SetTglPengembalian(const QDate& d);
    QDate tglPengembalian() const { return m_tglkembali; }
    // "Tgl Penukaran" ticked: the replacement part is entered now.
    void SetReplacementOn(bool on);
    bool replacementOn() const { return m_replacementOn; }
    void SetTglPenukaran(const QDate& d);
    QDate tglPenukaran() const { return m_tgltukar; }
    void SetCatatan(const QString& catatan) { m_catatan = catatan; }
    const QString& catatan() const { return m_catatan; }

    // --- lines --------------------------------------------------------------------------------
    // The goods a side's pick offers: kodebarang, kode, nama, idsatuan, satuan (the base unit),
    // harga (per base unit), qtysisa (the give-back limit in base units, 0: none), stok.
    QString PickSQL(TTukarSide side) const;
    QList<TTukarLine> Lines(TTukarSide side) const;
    TTukarLine Line(TTukarSide side, const QString& kodebarang) const;
    // Puts goods on the line of replacing (empty: a new line) in its base unit: from a source,
    // all that is left of it at the source's net price; otherwise 1 at the side's price.
    void SetGoods(TTukarSide side, const QString& replacing, const QString& kodebarang);
    // Returns "Qty melebihi qty yg dijual" when a give-back quantity was cut to its limit.
    QString SetQty(TTukarSide side, const QString& kodebarang, const Decimal& qty);
    void SetHarga(TTukarSide side, const QString& kodebarang, const Decimal& harga);
    QString SetUnit(TTukarSide side, const QString& kodebarang, const QVariant& idsatuan);
    void SetLineMemo(TTukarSide side, const QString& kodebarang, const QString& memo);
    QList<TTukarUnit> Units(const QString& kodebarang) const;
    void RemoveLine(TTukarSide side, const QString& kodebarang);
    void ClearLines(TTukarSide side);

    Decimal TotalBS() const;
    Decimal TotalStandard() const;
    Decimal Selisih() const { return TotalBS() - TotalStandard(); }

    // --- save ---------------------------------------------------------------------------------
    // The label of the first required field left empty, in the order the save checks them.
    QString MissingField() const;
    void Validate() const;
    static QString EmptyGiveBackMessage();
    static QString EmptyReplacementMessage();

    TKvDocumentHeader Header() const override;
    QList<TKvDocumentRef> Sources() const override;
    QStringList GoodsToLock() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& number) override;
    void Saved(const QString& number) override;
    void SetUser(int iduser) { m_iduser = iduser; }
    QString Save();

    // The register's actions: the lines and the header; posting and un-posting act on the card
    // kinds of both parts; PostParts posts the parts the exchange has ("semua" or "pengembalian")
    // and refuses when a goods leaving a warehouse drove its stock below zero.
    static void DeleteStatements(const TTukarKind& kind, TKvDB* db, const QString& no);
    static TKvPostingDef PostingDef(const TTukarKind& kind);
    static void PostParts(const TTukarKind& kind, TKvDB* db, const QString& no);

Q_SIGNALS:
    void linesChanged(TTukarSide side);

private:
    QString table(TTukarSide side) const;
    TKvDataset* dataset(TTukarSide side) const;
    void exec(const QString& sql) const;
    void reloadLines(TTukarSide side);
    void writeLine(TTukarSide side, const QString& replacing, const TTukarLine& line);
    QString cap(TTukarSide side, TTukarLine& line) const;
    QString notOnLines(TTukarSide side, const QString& except = QString()) const;
    Decimal sum(TTukarSide side) const;
    void checkStock(TKvDB* db, TTukarSide side, const QVariant& idgudang, const QString& gudang) const;
    int iduser() const;

    const TTukarKind& m_kind;
    TKvDB* m_db;
    Mode m_mode = Mode::New;
    QString m_no;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    bool m_sourceOn = true;
    TSourceInfo m_source;
    QVariant m_idparty;
    QString m_party;
    QVariant m_idkaryawan;
    QString m_karyawan;
    QVariant m_idbs;
    QString m_bs;
    QVariant m_idstd;
    QString m_std;
    QDate m_tglkembali;
    bool m_replacementOn = false;
    QDate m_tgltukar;
    QString m_catatan;
    int m_iduser = -1;
    bool m_storedPosted = false; // read under the lock by CheckUnderLock for Write
};
