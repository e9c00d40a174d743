#pragma once

#include "Decimal.h"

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
class TGoodsDocument : public QObject {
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
    // null clears the price.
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
    // How many base units one of the further unit idsatuan is.
    void SetUnitQuantity(const QVariant& idsatuan, const Decimal& jumlahasli);
    void RemoveUnit(const QVariant& idsatuan);

    // --- warehouses (`barang_stoktemp`, by idgudang) -------------------------------------
    TKvDataset* qryStok = nullptr;
    // The stock the goods holds in the warehouse as the working table shows it.
    Decimal StorageStock(const QVariant& idgudang) const;
    void AddStorage(const QVariant& idgudang, const QString& asalgudang);
    // A warehouse row is replaced or removed only while the goods holds no stock there (none
    // above and none below 0); otherwise nothing changes and false is returned. RemoveStorage
    // then tells the user why.
    bool ChangeStorage(const QVariant& oldId, const QVariant& idgudang, const QString& asalgudang);
    bool RemoveStorage(const QVariant& idgudang);

    // --- save and delete ----------------------------------------------------------------
    // The statements of a save inside the caller's open transaction; returns the goods' key
    // (a new number of "Barang" for a new goods). Nothing of the document changes, so that a
    // rolled-back save leaves the input as it was. EKvError when a required field is empty.
    QString Write(int iduser);
    // After the transaction of Write committed: the document holds the stored goods.
    void Saved(const QString& kodebarang);
    // Write in a transaction of its own, then Saved. Returns the key; any failure rolls back
    // and propagates.
    QString Save(int iduser);

    // Deletes the goods with key kodebarang and its tiers, units and warehouses in one
    // transaction, unless stock-card rows carry it (a warning) or the user does not confirm.
    // Failures are rolled back and told as warnings. Returns true when deleted.
    static bool DeleteGoods(const QString& kodebarang, TKvDB* db = nullptr);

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
};
