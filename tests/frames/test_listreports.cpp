// Every master list previews with its shipped template: the company, the screen's title and
// what the grid shows of the first row; and a template names only fields its list query returns
// (a missing field prints as nothing, silently).
#include "DataBank.h"
#include "DataGudang.h"
#include "DataJabatan.h"
#include "DataKaryawan.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataPelanggan.h"
#include "DataSatuan.h"
#include "DataSupplier.h"
#include "DataTermin.h"
#include "DataTipe.h"
#include "KvCompany.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDatasetModel.h"
#include "KvMessages.h"
#include "KvReportEngine.h"
#include "KvReportPreview.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One master list: a factory for its screen, the template file its report must use and the alias
// of the report's rows section.
struct ListCase {
    const char* name;
    std::function<TfrmMasterList*()> create;
    const char* templateFile;
    const char* alias;
};

const ListCase Lists[] = {
    {"Jabatan", [] { return new TfrmDataJabatan; }, "DataJabatan.fr3", "Jabatan"},
    {"Gudang", [] { return new TfrmDataGudang; }, "DataGudang.fr3", "Gudang"},
    {"Termin", [] { return new TfrmDataTermin; }, "DataTermin.fr3", "Termin"},
    {"Kategori", [] { return new TfrmDataKategoriBarang; }, "DataKategori.fr3", "Kategori"},
    {"Satuan", [] { return new TfrmDataSatuan; }, "DataSatuan.fr3", "Satuan"},
    {"Merk", [] { return new TfrmDataMerk; }, "DataMerk.fr3", "Merk"},
    {"Tipe", [] { return new TfrmDataTipe; }, "DataTipe.fr3", "Tipe"},
    {"Bank", [] { return new TfrmDataBank; }, "DataBank.fr3", "Bank"},
    {"Karyawan", [] { return new TfrmDataKaryawan; }, "DataKaryawan.fr3", "Karyawan"},
    {"Pelanggan", [] { return new TfrmDataPelanggan; }, "DataPelanggan.fr3", "Pelanggan"},
    {"Supplier", [] { return new TfrmDataSupplier; }, "DataSupplier.fr3", "Supplier"},
};

// Returns an empty string when the file cannot be opened; rowFields then finds no section and
// reports no names.
QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The names a template reads inside its rows section ({{#alias}} ... {{/alias}}).
QStringList rowFields(const QString& templateText, const QString& alias) {
    // Matches from {{#Alias}} to {{/Alias}}, letter case ignored and across line breaks. Because
    // .* is greedy, a template with several such sections yields one span from the first opening
    // tag to the last closing one.
    const QRegularExpression section(QStringLiteral("\\{\\{#%1\\}\\}(.*)\\{\\{/%1\\}\\}").arg(alias),
                                     QRegularExpression::DotMatchesEverythingOption |
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = section.match(templateText);
    QStringList names;
    if (!m.hasMatch())
        return names;
    // Accepts {{name}} and {{{name}}}, with optional spaces, for a name that starts with a letter.
    // For example "{{ nama }}" gives "nama", while section tags such as {{#Jabatan}} or
    // {{/Jabatan}} give nothing, since # and / are not letters.
    const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*([A-Za-z][A-Za-z0-9_]*)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(m.captured(1)); it.hasNext();)
        names << it.next().captured(1);
    // Each field is reported once, however often the template uses it.
    names.removeDuplicates();
    return names;
}

class ListReportsTest : public ListScreenTest<TfrmMasterList> {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Two rows a table, every shown column filled, values no page furniture contains.
        for (const char* sql : {
                 "delete from karyawan",
                 "delete from jabatan",
                 "insert into jabatan (id, nama) values (31, 'Pramuniaga Senior'), (32, 'Kepala Toko')",
                 "delete from gudang",
                 "insert into gudang values (41, 'Gudang Cikarang'), (42, 'Toko Depan')",
                 "delete from termin",
                 "insert into termin values (21, 'Kredit 45 Hari', 45, 7, 2), (22, 'Tunai', 0, 0, 0)",
                 "delete from kategori",
                 "insert into kategori values (51, 'Jasa', 'SRVK', 'Servis Kulkas'), "
                 "(52, 'Barang', 'MNM', 'Minuman')",
                 "delete from satuan",
                 "insert into satuan values (61, 'LSN', 'Lusin'), (62, 'PCS', 'Pieces')",
                 "delete from merk",
                 "insert into merk values (71, 'Indomilk'), (72, 'Sedaap')",
                 "delete from tipe",
                 "insert into tipe values (81, 'Reguler Plus'), (82, 'Premium')",
                 "delete from bank",
                 "insert into bank (idbank, namabank, alamat, telp, keterangan) values "
                 "(91, 'Bank Artha', 'Jl. Sudirman 5, Jakarta', '021-5551234', 'Rekening giro toko'), "
                 "(92, 'Bank Rakyat', 'Jl. Thamrin 1', '021-7770000', 'Tabungan')",
                 "insert into karyawan (idkaryawan, nik, noktp, nama, jnskelamin, alamat, notelp, idjabatan, "
                 "tptlahir, tgllahir, goldarah) values "
                 "(101, 'K-0042', '3573010101900001', 'Budi Santoso', 'Laki-laki', 'Jl. Mawar 3', "
                 "'0812-3344-5566', 31, 'Malang', '1990-01-01', 'O'), "
                 "(102, 'K-0043', '3573010101900002', 'Sri Lestari', 'Perempuan', 'Jl. Melati 4', "
                 "'0813-1111-0000', 32, 'Blitar', '1992-05-06', 'A')",
                 "delete from pelanggan",
                 "insert into pelanggan (idpelanggan, noktp, nama, jeniskelamin, alamat, telp, pekerjaan) "
                 "values "
                 "(121, '3507123456780001', 'Dewi Anggraini', 'Perempuan', 'Perum Griya Asri C-7', "
                 "'0821-7654-3210', 'Wiraswasta'), "
                 "(122, '3507123456780002', 'Agus Salim', 'Laki-laki', 'Jl. Anggrek 1', '0821-0000-1111', "
                 "'Guru')",
                 "delete from supplier",
                 "insert into supplier (idsupplier, nama, alamat, penanggungjawab, hppenanggungjawab, telp, "
                 "fax, "
                 "maxhutang) values "
                 "(111, 'PT Sumber Pangan', 'Jl. Industri 9, Surabaya', 'Hendra Wijaya', '0813-2222-3333', "
                 "'031-7778888', '031-7778889', 5000000), "
                 "(112, 'CV Maju Jaya', 'Jl. Pasar 2', 'Yanto', '0813-4444-5555', '031-1234567', "
                 "'031-1234568', 0)",
             })
            db()->Execute(QString::fromLatin1(sql));
        // Gives the current user every right flag on each menu from 1 to MenuCount, so rights
        // block none of the list actions; hak must therefore have at least MenuCount + 1 entries.
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[size_t(menu)] = haStatus | haTambah | haUbah | haHapus | haCetak;
        CurrentUser().nama = QStringLiteral("Rina Wulandari");
        // The profile is saved before the test writes a company name and address the preview must
        // show; TearDown puts it back.
        m_company = CompanyProfile();
        CompanyProfile().Company[cpNama] = QStringLiteral("Toko Sumber Rejeki");
        CompanyProfile().Company[cpAlamat] = QStringLiteral("Jl. Kenanga 12, Malang");
    }
    void TearDown() override {
        // Restored before the base teardown, so later tests see the original company again.
        CompanyProfile() = m_company;
        ListScreenTest::TearDown();
    }

    TCompanyProfile m_company;
};

// For each list: open it, check its template file and alias, point the report at the template in
// the source tree, confirm every row field exists in the list query, print, and look in the
// preview text for the company, the title and the first row of every visible column.
TEST_F(ListReportsTest, EachListPreviewsWhatItsGridShows) {
    for (const ListCase& c : Lists) {
        SCOPED_TRACE(c.name);
        TfrmMasterList* f = openList(c.create());
        ASSERT_NE(f->report(), nullptr);
        // Only the file name is compared, since the report's directory can differ from the source
        // tree; the next lines point it at the source copy so the shipped template is the one
        // tested.
        EXPECT_EQ(QFileInfo(f->report()->FileName).fileName(), QString::fromLatin1(c.templateFile));
        EXPECT_EQ(f->report()->Alias, QString::fromLatin1(c.alias));
        const QString source =
            QStringLiteral(LUMBARA_SOURCE_REPORT_DIR) + QString::fromLatin1(c.templateFile);
        ASSERT_TRUE(QFileInfo::exists(source));
        f->report()->FileName = source;

        for (const QString& field : rowFields(readFile(source), f->report()->Alias))
            if (field != QLatin1String("_no")) {
                EXPECT_GE(f->qryDaftar->fieldIndex(field), 0) << "the template names " << field.toStdString();
            }

        // Puts the dataset on its first row before printing, the same row the grid checks below
        // read.
        f->qryDaftar->first();
        QTest::mouseClick(f->btnCetak, Qt::LeftButton);
        ASSERT_TRUE(f->report()->IsShowing());
        const QString text = f->report()->preview()->report().plainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Toko Sumber Rejeki")));
        EXPECT_TRUE(text.contains(f->windowTitle())) << f->windowTitle().toStdString();

        QHeaderView* header = f->dbgDaftar->horizontalHeader();
        int shown = 0;
        for (int col = 0; col < f->dsDaftar->columnCount(); ++col) {
            // Hidden columns are left out, since the grid does not show them.
            if (header->isSectionHidden(col))
                continue;
            ++shown;
            const QString title = f->dsDaftar->headerData(col, Qt::Horizontal).toString();
            const QString value = f->dsDaftar->index(0, col).data().toString();
            // An empty value would pass the contains check against any text, so each shown cell
            // must hold something.
            EXPECT_FALSE(value.isEmpty()) << title.toStdString() << ": the test row leaves it empty";
            EXPECT_TRUE(text.contains(value)) << title.toStdString() << " " << value.toStdString() << "\n"
                                              << text.toStdString();
        }
        // At least one column must be checked, so the loop cannot pass without testing anything.
        EXPECT_GT(shown, 0);
        // Opening and printing must not have shown any message.
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
        // Destroys the screen and its preview before the next list opens.
        m_form.reset();
    }
}

} // namespace
