#pragma once

#include "TransaksiForm.h"

#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QRadioButton;
class QTableWidget;
class TPendingStore;
class TPosSale;

// "Penjualan POS - Pending": parks the sale on the till so that the cashier can serve the next
// customer, lists the parked sales, takes one back (Enter on the list), or removes them all.
// Enter on an option runs it. Parked sales live in the till's own file (TPendingStore).
class TfrmPenjualanPOSPending : public TfrmTransaksi {
    Q_OBJECT
public:
    static constexpr int MenuId = 20;

    // sale is the till's sale; store the till's parked sales. Both outlive the screen.
    TfrmPenjualanPOSPending(TPosSale* sale, TPendingStore* store, QWidget* parent = nullptr);
    ~TfrmPenjualanPOSPending() override;

    QRadioButton* rbLihat = nullptr;    // "LIHAT PENDING"
    QRadioButton* rbBaru = nullptr;     // "ENTRY PENDING BARU", chosen on opening
    QRadioButton* rbHapus = nullptr;    // "HAPUS SEMUA PENDING"
    QLabel* lblLihat = nullptr;         // "Lihat Pending Ke :"
    QLabel* lblAmbil = nullptr;         // "(ENTER Ambil Pending)"
    QTableWidget* dbgPending = nullptr; // the parked sales: "No.Pending", "Tanggal"
    QTableWidget* dbgDetail = nullptr;  // the lines of the one under the cursor

    // The options, as Enter on them runs them.
    void EntryPendingBaru();
    void LihatPending();
    void AmbilPending(); // the parked sale under the cursor
    void HapusSemuaPending();

    static QString HapusSemuaQuestion() { return QStringLiteral("Yakin hapus semua pending?"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void showLines();
    QDateTime now() const;

    TPosSale* m_sale;
    TPendingStore* m_store;
};

// Opens the screen modally over the till, with the hapus right of menu 20 ("Anda tidak
// diperkenankan mengakses menu ini" otherwise), on the parked sales in storeFile; refresh
// runs when it closes. A store that cannot be opened is reported and nothing is shown.
void ShowPenjualanPOSPending(TPosSale& sale, const std::function<void()>& refresh,
                             const QString& storeFile = QString());

// Opens the till's parked sales once, so that a damaged store is set aside and told when the
// till opens rather than in the middle of a sale. Failures are reported; the till sells on.
void CheckPendingStore(const QString& storeFile = QString());
