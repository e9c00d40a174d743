#pragma once

#include "Decimal.h"
#include "KvDocument.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class TKvDB;
class TKvDataset;

// One goods being added or changed: its row with the names the editor shows, and the three
// connection-private working tables in which its price tiers, further units and warehouses are
// changed freely until the save copies them, in one transaction, to the real tables.
//
// The datasets below are re-read after every change of a working table; the editor shows them
// and changes them only through the operations of this class.
class TGoodsDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int PriceTiers = 16;

    // db null: the module's connection. Creates the working tables when the connection has
    // none yet and empties them.
    explicit TGoodsDocument(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TGoodsDocument() override;

    // --- the goods row ------------------------------------------------------------------
    // A new goods: an empty row (characteristics 0) and empty working tables.
    void New();
    // The stored goods with key kodebarang and its tiers, units and warehouses; EKvError when
    // there is no such goods.
    void Load(const QString& kodebarang);
    bool isNew() const { return m_key.isEmpty(); }
    // The key of the goods being changed; empty for a new one until it is saved.
    const QString& kodebarang() const { return m_key; }

    // The goods row, always being inserted or edited: `barang`'s columns plus `kategori`,
    // `merk`, `tipe`, `satuan` (the names) and `totalstok`.
    TKvDataset* qryBarang = nullptr;
    QVariant Value(const QString& field) const;
    void SetValue(const QString& field, const QVariant& value);
    // A picked category, brand, type or base unit: its id and the name shown. A new base unit
    // is also the unit every further unit converts to.
    void SetKategori(const QVariant& id, const QString& name);
    void SetMerk(const QVariant& id, const QString& name);
    void SetTipe(const QVariant& id, const QString& name);
    void SetSatuan(const QVariant& id, const QString& name);

    // The label of the first required field left empty, in the order a save checks them
    // ("Kode", "Nama", "Grup", for goods not of group "Jasa" "Kategori", "Merk", "Tipe", then
    // "Satuan"); empty when all are given.
    QString MissingField() const;

    // --- price tiers (`barang_hargatemp`, by idharga) ------------------------------------
    TKvDataset* qryHarga = nullptr;
    // Adds the tiers 1 to 16 that are missing.
    void EnsureTiers();
    // null clears the price; EKvError (NegativePriceMessage) for a price below 0.
    void SetTierPrice(int idharga, const QVariant& price);
    // A unit for the tier; a tier without a price gets price 0.
    void SetTierUnit(int idharga, const QVariant& idsatuan, const QString& satuan);
    // Price, unit and unit name cleared; the tier stays.
    void ClearTier(int idharga);

    // --- further units (`barang_satuantemp`, by idsatuan_konv) ---------------------------
    TKvDataset* qrySatuan = nullptr;
    // A further unit worth one base unit until its quantity is set.
    void AddUnit(const QVariant& idsatuan, const QString& satuan);
    // The row of unit oldId takes the unit idsatuan (its quantity back to 1).
    void ChangeUnit(const QVariant& oldId, const QVariant& idsatuan, const QString& satuan);
    // How many base units one of the further unit idsatuan is; EKvError
    // (UnitQuantityMessage) unless above 0.
    void SetUnitQuantity(const QVariant& idsatuan, const Decimal& jumlahasli);
    void RemoveUnit(const QVariant& idsatuan);

    // --- warehouses (`barang_stoktemp`, by idgudang) -------------------------------------
    TKvDataset* qryStok = nullptr;
    // The stock the goods holds in the warehouse as the working table shows it.
    Decimal StorageStock(const QVariant& idgudang) const;
    void AddStorage(const QVariant& idgudang, const QString& asalgudang);
    // A warehouse row is replaced or removed only while the goods holds no stock there (none
    // above and none below 0); otherwise nothing changes and false is returned (the screen tells
    // StorageHoldsStockMessage).
    bool ChangeStorage(const QVariant& oldId, const QVariant& idgudang, const QString& asalgudang);
    bool RemoveStorage(const QVariant& idgudang);
    static QString StorageHoldsStockMessage();

    // --- limits: prices not below 0, further units above 0 ---------------------------
    static QString NegativeCostMessage();
    static QString NegativePriceMessage();
    static QString PriceWithoutUnitMessage(int tier);
    static QString UnitQuantityMessage();
    // The cost price, the tiers and (for a goods with further units) the units within their
    // limits; EKvError with the first refusal. The save checks it again under its lock.
    void CheckAmounts() const;

    // --- save and delete ----------------------------------------------------------------
    // The save through the documents' one pattern (SaveDocument of KvDocument, or the entry
    // screen's): a changed goods is locked and refused when it was deleted or changed on another
    // workstation since it was loaded; a new one draws its key from "Barang". Nothing of this
    // object changes until Saved, so that a rolled-back save leaves the input as it was.
    // EKvError when a required field is empty.
    TKvDocumentHeader Header() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& kodebarang) override;
    void Saved(const QString& kodebarang) override;
    // The user whose id the goods row records; the logged-in user when not set.
    void SetUser(int iduser) { m_iduser = iduser; }
    // SaveDocument in a transaction of its own as user iduser. Returns the key; any failure rolls
    // back and propagates.
    QString Save(int iduser);

    // Why the goods with key kodebarang cannot be deleted ("Barang tidak bisa dihapus karena telah
    // dipakai di transaksi"), or empty: what the screen checks before it asks.
    static QString DeleteRefusal(const QString& kodebarang, TKvDB* db = nullptr);
    // Deletes the goods and its tiers, units and warehouses in one transaction, checking again
    // under its lock; EKvError with the reason when it is on the stock card or still used.
    static void DeleteGoods(const QString& kodebarang, TKvDB* db = nullptr);

Q_SIGNALS:
    // A working table changed and its dataset was re-read.
    void tiersChanged();
    void unitsChanged();
    void storageChanged();

private:
    void createWorkTables();
    void openGoods(const QString& where);
    void reloadTiers();
    void reloadUnits();
    void reloadStorage();
    void exec(const QString& sql) const;
    QString warehouseStockSQL(const QVariant& idgudang) const;
    QString key() const;

    TKvDB* m_db;
    QString m_key;
    QDateTime m_loadedEdit; // tgledit of the loaded goods
    int m_iduser = -1;
};
