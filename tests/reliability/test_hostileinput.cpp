// Hostile input typed into the screens as a user (or someone trying the program out) types it:
// quotes, backslashes, statement fragments, text-template markers, characters the tables cannot
// hold, texts longer than their column and numbers no column holds. Each field either stores
// exactly what it shows or refuses with one message; nothing typed runs as a statement and the
// rest of the database stays as it was.
#include "../payables/PaymentFixture.h"
#include "../returns/ReturnsFixture.h"
#include "BeliBarang.h"
#include "BeliDocument.h"
#include "DataBank.h"
#include "DataBarang.h"
#include "DataBeli.h"
#include "DataGudang.h"
#include "DataJabatan.h"
#include "DataJual.h"
#include "DataKaryawan.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataMutasi.h"
#include "DataPelanggan.h"
#include "DataPembayaran.h"
#include "DataPenukaran.h"
#include "DataPenyesuaian.h"
#include "DataRetur.h"
#include "DataSatuan.h"
#include "DataSupplier.h"
#include "DataTermin.h"
#include "DataTipe.h"
#include "DataUser.h"
#include "DataUserLevel.h"
#include "JualBarang.h"
#include "JualDocument.h"
#include "KvCompany.h"
#include "KvFunctions.h"
#include "KvLineGrid.h"
#include "KvNumberEdit.h"
#include "KvNumberText.h"
#include "ListScreenDriver.h"
#include "MutasiBarang.h"
#include "MutasiDocument.h"
#include "PaymentDocument.h"
#include "PembayaranDetail.h"
#include "PenjualanPOS.h"
#include "PenukaranEntry.h"
#include "PenyesuaianDocument.h"
#include "PenyesuaianStok.h"
#include "PosSale.h"
#include "ReturDocument.h"
#include "ReturEntry.h"
#include "SettingProgram.h"
#include "TambahBarang.h"
#include "TestServer.h"
#include "TukarDocument.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.left(120).toStdString() << (s.size() > 120 ? "...\"" : "\"");
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromUtf8(s);
}

const QString Saved = QStringLiteral("Data telah disimpan.");

// --- what is typed ----------------------------------------------------------------------------

struct Hostile {
    const char* name;
    QString text;
    bool pasted = false;  // put in through the clipboard, as a long text is
    bool astride = false; // text ends in an emoji whose second half is one past the edit's limit
};

const QList<Hostile>& HostileTexts() {
    static const QList<Hostile> texts = {
        {"quotes and a semicolon", D("O'Brien \"Toko\"; Jl. A")},
        {"a statement's end", D("'; DROP TABLE barang; --")},
        {"an always-true condition", D("\" OR 1=1 --")},
        {"backslashes", D("\\' \\\\ \\")},
        {"text-template markers", D("%1 %2 %10 100%")},
        {"characters of three bytes", D("Kopi \xE2\x98\x95 \xE2\x84\x96 \xE4\xB8\xAD")},
        {"an emoji", D("Kopi \xF0\x9F\x98\x80")},
        {"emoji up to the column's end", D("a") + D("\xF0\x9F\x98\x80").repeated(110)},
        {"an emoji astride the edit's limit", D("\xF0\x9F\x98\x80"), false, true},
        {"longer than the column", QString(201, u'x')},
        {"pasted, longer than any column", D("panjang ").repeated(9000), true},
    };
    return texts;
}

// Numbers no column holds, or that only look like numbers.
const QList<Hostile>& HostileNumbers() {
    static const QList<Hostile> numbers = {
        {"exponent", D("1e20")},
        {"minus zero", D("-0")},
        {"two separators", D("1.2.3")},
        {"twenty digits", D("99999999999999999999")},
        {"just beyond the amounts", D("922.337.203.685.478")},
        {"beyond a whole-number column", D("100000000000")},
        {"beyond an int column", D("2147483648")},
        {"negative", D("-5")},
        {"a fraction", D("12,5")},
    };
    return numbers;
}

// Types text as a user does: one key press per character (a character outside the basic plane
// arrives as one press carrying its surrogate pair, as a keyboard or an input method sends it).
void typeText(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &release);
        i += n;
    }
}

// What h types into w.
QString typedInto(const QWidget* w, const Hostile& h) {
    if (!h.astride)
        return h.text;
    // An edit without a limit of its own (Qt's 32767) is no column's: a short text does.
    auto* e = qobject_cast<const QLineEdit*>(w);
    return QString(e && e->maxLength() < 32767 ? e->maxLength() - 1 : 20, u'x') + h.text;
}

// What a user typed into a field, what it shows then and the hint it gave.
struct Entered {
    QString typed;
    QString shown;
    QString hint; // the tool tip showing at the field
};

QString shownText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->toPlainText();
    ADD_FAILURE() << "no text edit: " << w->objectName().toStdString();
    return {};
}

// Puts h into w as a user does.
Entered enter(QWidget* w, const Hostile& h) {
    const QString text = typedInto(w, h);
    QToolTip::hideText();
    w->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->selectAll();
    if (h.pasted) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(w, text);
    }
    QApplication::processEvents();
    return {text, shownText(w), QToolTip::isVisible() ? QToolTip::text() : QString()};
}

// Characters the tables keep: three-byte UTF-8, so no surrogate (paired or not).
bool storable(const QString& s) {
    return std::none_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate(); });
}

// The widget held part of the input back where the user sees it: the characters it accepts, or
// its length limit, which it says at the edit and which never cuts a character in half.
bool heldBackVisibly(const QWidget* w, const Entered& in) {
    const QString& typed = in.typed;
    const QString& shown = in.shown;
    auto* e = qobject_cast<const QLineEdit*>(w);
    if (!e)
        return false;
    if (e->validator())
        return true;
    if (typed.size() <= e->maxLength())
        return false;
    QString kept = typed.left(e->maxLength());
    if (kept.back().isHighSurrogate())
        kept.chop(1);
    EXPECT_EQ(in.hint, LengthLimitHint(e->maxLength()));
    return shown == kept;
}

// One message refused the input, in the program's words: not the server's own text passed on
// under "Terjadi kesalahan".
void expectOneRefusal(const QStringList& said) {
    EXPECT_EQ(said.size(), 1) << said.join(D(" | ")).toStdString();
    for (const QString& m : said)
        EXPECT_FALSE(m.startsWith(D("Terjadi kesalahan"))) << "untold server error: " << m.toStdString();
}

QString md5(const QString& s) {
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

// --- the database around a case -----------------------------------------------------------------

class HostileInputTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        CurrentUser().iduser = 1;
        CurrentUser().idkaryawan = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
        ShopDbTest::TearDown();
    }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    static QStringList column(const QString& sql) {
        TKvDataset ds(db());
        ds.setReadOnly(true);
        ds.setSQL(sql);
        ds.open();
        QStringList values;
        for (ds.first(); !ds.eof(); ds.next())
            values << ds.field(0).asString();
        return values;
    }

    // The row count of every table: what a statement slipped in through a field would change.
    static QMap<QString, qint64> rowCounts() {
        static QStringList tables;
        if (tables.isEmpty())
            tables =
                column(D("select table_name from information_schema.tables where table_schema = database()"
                         " and table_type = 'BASE TABLE' order by table_name"));
        QStringList counts;
        for (const QString& t : tables)
            counts << D("(select count(*) from `%1`) `%1`").arg(t);
        TKvDataset ds(db());
        ds.setReadOnly(true);
        ds.setSQL(D("select ") + counts.join(D(", ")));
        ds.open();
        QMap<QString, qint64> result;
        for (int i = 0; i < ds.fieldCount(); ++i)
            result.insert(ds.fieldDef(i).name, ds.field(i).asLargeInt());
        return result;
    }
    // Only table changed, by added rows.
    static void expectOnlyAdded(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after,
                                const QString& table, qint64 added) {
        ASSERT_EQ(before.keys(), after.keys()) << "a table came or went";
        for (auto it = before.begin(); it != before.end(); ++it) {
            const qint64 expected = it.key() == table ? it.value() + added : it.value();
            EXPECT_EQ(after.value(it.key()), expected) << it.key().toStdString();
        }
    }

    // How a stored value relates to what the field shows.
    enum class Kept {
        AsShown, // in a text column: characters the tables keep
        Trimmed, // the same without blanks around
        Digest,  // its MD5
        Bytes,   // exactly, in a byte column that keeps any character
    };

    // The verdict on one field and one typed text: the widget shows the text (or held part of it
    // back where the user sees it), and then either the stored value is exactly what it shows
    // and no message came but the screen's own, or one message refused it and nothing was stored.
    void judge(const QWidget* w, const Entered& in, const QStringList& said,
               const QStringList& successMessages, const std::optional<QString>& stored, bool fits,
               Kept kept = Kept::AsShown) {
        const QString& shown = in.shown;
        EXPECT_TRUE(shown == in.typed || heldBackVisibly(w, in)) << "the field changed the input";
        if (stored) {
            EXPECT_EQ(said, successMessages);
            switch (kept) {
            case Kept::AsShown:
                EXPECT_TRUE(storable(shown)) << "stored although the tables cannot hold it";
                EXPECT_EQ(*stored, shown);
                break;
            case Kept::Trimmed:
                EXPECT_TRUE(storable(shown)) << "stored although the tables cannot hold it";
                EXPECT_EQ(*stored, shown.trimmed());
                break;
            case Kept::Digest:
                EXPECT_EQ(*stored, md5(shown));
                break;
            case Kept::Bytes:
                EXPECT_EQ(*stored, shown);
                break;
            }
        } else {
            expectOneRefusal(said);
            if (fits && storable(shown) && !shown.trimmed().isEmpty())
                ADD_FAILURE() << "refused a text the column holds: " << said.value(0).toStdString();
        }
    }

    // Whether text fits into table.col by its length (characters; bytes for a text column).
    static bool fits(const QString& table, const QString& col, const QString& text) {
        const QStringList def = column(D("select concat(data_type, ':', ifnull(character_maximum_length, 0))"
                                         " from information_schema.columns where table_schema = database()"
                                         " and table_name = %1 and column_name = %2")
                                           .arg(Quote(table), Quote(col)));
        if (def.isEmpty()) {
            ADD_FAILURE() << "no column " << table.toStdString() << "." << col.toStdString();
            return false;
        }
        const qint64 max = def.first().section(u':', 1).toLongLong();
        const bool bytes = def.first().startsWith(D("text"));
        return (bytes ? text.toUtf8().size() : text.size()) <= max;
    }

    TMessageRecorder messages;
};

// --- the master lists ------------------------------------------------------------------------

struct ListScreen {
    const char* name;
    std::function<TfrmDataDtl*()> create;
    const char* table;
    const char* key;         // the table's auto-increment key
    QStringList required;    // edits a new row needs, filled with a plain number
    QStringList alsoWritten; // tables a new row adds to as well (by the same key)
};

struct ListField {
    const ListScreen& screen;
    const char* edit;
    const char* column;
    bool digest = false; // stored as the MD5 of what is typed
};

const ListScreen Gudang{"gudang", [] { return new TfrmDataGudang; }, "gudang", "idgudang", {}, {}};
const ListScreen Termin{"termin", [] { return new TfrmDataTermin; }, "termin", "idtermin", {}, {}};
const ListScreen Kategori{"kategori",   [] { return new TfrmDataKategoriBarang; }, "kategori",
                          "idkategori", {"edtKodeKategori", "edtKategori"},        {}};
const ListScreen Satuan{"satuan",   [] { return new TfrmDataSatuan; }, "satuan",
                        "idsatuan", {"edtKode", "edtSatuan"},          {}};
const ListScreen Merk{"merk", [] { return new TfrmDataMerk; }, "merk", "idmerk", {}, {}};
const ListScreen Tipe{"tipe", [] { return new TfrmDataTipe; }, "tipe", "idtipe", {}, {}};
const ListScreen Bank{"bank",   [] { return new TfrmDataBank; },         "bank",
                      "idbank", {"edtNamaBank", "mmoAlamat", "edtTelp"}, {}};
const ListScreen Jabatan{"jabatan", [] { return new TfrmDataJabatan; }, "jabatan", "id", {}, {}};
const ListScreen Karyawan{
    "karyawan", [] { return new TfrmDataKaryawan; }, "karyawan", "idkaryawan", {"edtNIK", "edtNama"}, {}};
const ListScreen Pelanggan{
    "pelanggan", [] { return new TfrmDataPelanggan; }, "pelanggan", "idpelanggan", {"edtNoKTP", "edtNama"},
    {}};
const ListScreen Supplier{"supplier",
                          [] { return new TfrmDataSupplier; },
                          "supplier",
                          "idsupplier",
                          {"edtNama", "edtPenanggungJawab", "memAlamat", "edtHPPenanggungJawab", "edtTelp"},
                          {}};
const ListScreen User{"user",   [] { return new TfrmDataUser; }, "user",
                      "iduser", {"edtUsername", "edtNama"},      {}};
const ListScreen UserLevel{
    "user level", [] { return new TfrmDataUserLevel; }, "user_level", "idlevel", {}, {"user_hakakses"}};

const QList<ListField>& ListFields() {
    static const QList<ListField> fields = {
        {Gudang, "edtAsalGudang", "asalgudang"},
        {Termin, "edtTermin", "termin"},
        {Kategori, "edtKodeKategori", "KodeKategori"},
        {Kategori, "edtKategori", "kategori"},
        {Satuan, "edtKode", "kode"},
        {Satuan, "edtSatuan", "satuan"},
        {Merk, "edtMerk", "merk"},
        {Tipe, "edtTipe", "tipe"},
        {Bank, "edtNamaBank", "namabank"},
        {Bank, "mmoAlamat", "alamat"},
        {Bank, "edtTelp", "telp"},
        {Bank, "mmoKeterangan", "keterangan"},
        {Jabatan, "edtNama", "nama"},
        {Karyawan, "edtNIK", "nik"},
        {Karyawan, "edtNama", "nama"},
        {Karyawan, "memAlamat", "alamat"},
        {Karyawan, "edtTptLahir", "tptlahir"},
        {Karyawan, "edtNoTelp", "notelp"},
        {Karyawan, "edtNoKTP", "noktp"},
        {Pelanggan, "edtNoKTP", "noktp"},
        {Pelanggan, "edtNama", "nama"},
        {Pelanggan, "memAlamat", "alamat"},
        {Pelanggan, "edtTelp", "telp"},
        {Pelanggan, "edtPekerjaan", "pekerjaan"},
        {Supplier, "edtNama", "nama"},
        {Supplier, "edtPenanggungJawab", "penanggungjawab"},
        {Supplier, "memAlamat", "alamat"},
        {Supplier, "edtTelp", "telp"},
        {Supplier, "edtFax", "fax"},
        {Supplier, "edtHPPenanggungJawab", "hppenanggungjawab"},
        {User, "edtUsername", "uname"},
        {User, "edtNama", "nama"},
        {User, "edtPassword", "pwd", true},
        {UserLevel, "edtNama", "namalevel"},
    };
    return fields;
}

class HostileListTest : public HostileInputTest {
protected:
    // A new row of the screen with its required edits typed in (plain numbers, which every one
    // takes), all but skip.
    void startNewRow(TfrmDataDtl* f, const ListScreen& s, const QString& skip) {
        f->_Insert->trigger();
        ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        for (const QString& name : s.required) {
            if (name == skip)
                continue;
            auto* w = f->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name.toStdString();
            w->setFocus(Qt::TabFocusReason);
            typeText(w, QString::number(++m_filler));
        }
        if (auto* level = f->findChild<QComboBox*>(D("cbxLevelAkses")))
            level->setCurrentIndex(0);
    }

    // The new row's value of column, or nothing when no row was added.
    std::optional<QString> newRow(const ListScreen& s, const QMap<QString, qint64>& before,
                                  const QString& col) {
        const QMap<QString, qint64> after = rowCounts();
        const qint64 added = after.value(D(s.table)) - before.value(D(s.table));
        if (added == 0) {
            expectOnlyAdded(before, after, D(s.table), 0);
            return std::nullopt;
        }
        EXPECT_EQ(added, 1);
        const QString id = scalar(D("select max(`%1`) from `%2`").arg(D(s.key), D(s.table)));
        const QString value =
            scalar(D("select `%1` from `%2` where `%3` = %4").arg(col, D(s.table), D(s.key), id));
        // What else a new row writes goes with it; nothing besides.
        QMap<QString, qint64> expected = after;
        for (const QString& t : s.alsoWritten)
            expected[t] = before.value(t);
        expectOnlyAdded(before, expected, D(s.table), 1);
        for (const QString& t : s.alsoWritten)
            db()->Execute(D("delete from `%1` where `%2` = %3").arg(t, D(s.key), id));
        db()->Execute(D("delete from `%1` where `%2` = %3").arg(D(s.table), D(s.key), id));
        return value;
    }

    int m_filler = 7000;
};

TEST_F(HostileListTest, EveryTextFieldOfTheListsStoresWhatItShowsOrRefusesIt) {
    for (const ListField& field : ListFields()) {
        std::unique_ptr<TfrmDataDtl> f(field.screen.create());
        f->OpenList();
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        for (const Hostile& h : HostileTexts()) {
            SCOPED_TRACE(std::string(field.screen.name) + "." + field.edit + ": " + h.name);
            startNewRow(f.get(), field.screen, D(field.edit));
            auto* w = f->findChild<QWidget*>(D(field.edit));
            ASSERT_NE(w, nullptr);
            const Entered in = enter(w, h);
            const QString& shown = in.shown;
            const auto before = rowCounts();
            messages.clear();
            f->btnPost->click();
            const auto stored = newRow(field.screen, before, D(field.column));
            judge(w, in, messages.texts(), {}, stored,
                  field.digest || fits(D(field.screen.table), D(field.column), shown),
                  field.digest ? Kept::Digest : Kept::AsShown);
            if (f->editing())
                f->actCancel->trigger();
            ASSERT_FALSE(f->editing());
        }
    }
}

// --- the document screens ----------------------------------------------------------------------

// A document entry screen opened on a new document (or a stored one: existingKey) that is ready
// to save but for the field under test, on the shop fill made.
struct EntryScreen {
    const char* name;
    void (*fill)(TKvDB*);
    std::function<TfrmTransaksi*()> open;
    const char* table;
    const char* key;
    const char* existingKey = nullptr; // the screen changes this stored row instead
};

struct EntryField {
    const EntryScreen& screen;
    const char* edit;
    const char* column;
    std::function<void(TfrmTransaksi*)> before = {}; // what makes the field writable
    bool trimmed = false;                            // a number: stored without the blanks around it
};

// The returns shop without the documents earlier cases saved (its numbering starts again).
void FillDocumentShop(TKvDB* db) {
    FillReturnsShop(db);
    db->RunScript(D("SET FOREIGN_KEY_CHECKS=0; DELETE FROM stoktaking_detail; DELETE FROM stoktaking;"
                    " DELETE FROM mutasistok_detail; DELETE FROM mutasistok; SET FOREIGN_KEY_CHECKS=1;"));
}

// ... whose goods are complete for the goods editor: category, brand and type.
void FillGoodsShop(TKvDB* db) {
    FillDocumentShop(db);
    db->RunScript(D("DELETE FROM kategori; DELETE FROM merk; DELETE FROM tipe;"
                    " INSERT INTO kategori VALUES (1, 'Barang', 'MKN', 'Makanan');"
                    " INSERT INTO merk VALUES (1, 'Indomie'); INSERT INTO tipe VALUES (1, 'Reguler');"
                    " UPDATE barang SET idkategori = 1, idmerk = 1, idtipe = 1;"));
}

template <class TScreen> TScreen* newDocument() {
    auto* f = new TScreen;
    f->PrepareDocument(QString());
    return f;
}

const EntryScreen Jual{"sales invoice", FillDocumentShop,
                       [] {
                           auto* f = newDocument<TfrmJualBarang>();
                           TJualDocument* d = f->document();
                           f->chkKosong->setChecked(false);
                           d->SetGudang(1, D("Toko"));
                           d->SetPelanggan(2, D("Toko Satu"), D("Jl. Satu"), 1);
                           d->SetQty(d->SetGoods(0, d->OfferedGoods(D("SBN"))), 1);
                           return f;
                       },
                       "jual", "nonota"};
const EntryScreen Beli{"purchase", FillDocumentShop,
                       [] {
                           auto* f = newDocument<TfrmBeliBarang>();
                           TBeliDocument* d = f->document();
                           f->chkKosong->setChecked(false);
                           d->SetGudang(1, D("Toko"));
                           d->SetSupplier(1, D("PT Sumber"), {}, {});
                           const int line = d->SetGoods(0, d->OfferedGoods(D("KOPI")));
                           d->SetQty(line, 1);
                           d->SetHargaBeli(line, 300);
                           return f;
                       },
                       "beli", "nofaktur"};
const EntryScreen ReturJual{"sales return", FillDocumentShop,
                            [] {
                                auto* f = newDocument<TfrmReturJual>();
                                TReturDocument* d = f->document();
                                d->SetSource(D("JL01"));
                                d->SetGoods({}, D("B02"));
                                d->SetQty(D("B02"), 1);
                                return f;
                            },
                            "returjual", "noreturjual"};
const EntryScreen ReturBeli{"purchase return", FillDocumentShop,
                            [] {
                                auto* f = newDocument<TfrmReturBeli>();
                                TReturDocument* d = f->document();
                                d->SetSource(D("BL01"));
                                d->SetGoods({}, D("B03"));
                                d->SetQty(D("B03"), 1);
                                return f;
                            },
                            "returbeli", "noreturbeli"};
template <class TScreen> TfrmTransaksi* exchange(const char* source) {
    auto* f = newDocument<TScreen>();
    TTukarDocument* d = f->document();
    d->SetSource(D(source));
    d->SetGudangBS(2, D("BS"));
    d->SetGoods(TTukarSide::GiveBack, {}, D("B01"));
    d->SetQty(TTukarSide::GiveBack, D("B01"), 1);
    return f;
}
const EntryScreen TukarPelanggan{"customer exchange", FillDocumentShop,
                                 [] { return exchange<TfrmPenukaranBarangPembeli>("JL01"); },
                                 "penukaran_pelanggan", "nopenukaranpelanggan"};
const EntryScreen TukarSupplier{"supplier exchange", FillDocumentShop,
                                [] { return exchange<TfrmPenukaranBarangSupplier>("BL01"); },
                                "penukaran_supplier", "nopenukaransupplier"};
const EntryScreen Penyesuaian{"stock adjustment", FillDocumentShop,
                              [] {
                                  auto* f = newDocument<TfrmPenyesuaianStok>();
                                  TPenyesuaianDocument* d = f->document();
                                  d->SetTipe(5, D("Stok Opname"));
                                  d->SetQty(d->SetGoods(0, D("B01"), 1), 95);
                                  return f;
                              },
                              "stoktaking", "nostoktaking"};
const EntryScreen Mutasi{"transfer", FillDocumentShop,
                         [] {
                             auto* f = newDocument<TfrmMutasiBarang>();
                             TMutasiDocument* d = f->document();
                             d->SetAsal(1, D("Toko"));
                             d->SetTujuan(2, D("BS"));
                             d->SetGoods({}, D("B01"));
                             d->SetQty(D("B01"), 1);
                             return f;
                         },
                         "mutasistok", "nomutasistok"};
template <class TScreen> TfrmTransaksi* payment(const char* party, const char* source) {
    auto* f = newDocument<TScreen>();
    TPaymentDocument* d = f->document();
    d->SetParty(1, D(party));
    d->SetSaldo(d->SetDokumen(0, D(source)), 1000);
    d->SetMeansSaldo(0, 1000);
    return f;
}
const EntryScreen BayarHutang{"supplier payment", FillPaymentShop,
                              [] { return payment<TfrmPembayaranHutangDetail>("PT Sumber Makmur", "PB01"); },
                              "pembayaran", "idpembayaran"};
const EntryScreen TerimaPiutang{"customer receipt", FillPaymentShop,
                                [] { return payment<TfrmPenerimaanPiutangDetail>("Bu Ani", "JL01"); },
                                "penerimaan", "idpenerimaan"};
const EntryScreen Barang{"goods",
                         FillGoodsShop,
                         [] {
                             auto* f = new TfrmTambahBarang;
                             f->PrepareDocument(D("B01"));
                             return f;
                         },
                         "barang",
                         "kodebarang",
                         "B01"};

const QList<EntryField>& EntryFields() {
    static const QList<EntryField> fields = {
        {Jual, "edtNoFaktur", "nofaktur",
         [](TfrmTransaksi* f) { static_cast<TfrmJualBarang*>(f)->chkKosong->setChecked(true); }, true},
        {Jual, "Memo", "memo"},
        {Beli, "edtNoNota", "nonota",
         [](TfrmTransaksi* f) { static_cast<TfrmBeliBarang*>(f)->chkKosong->setChecked(true); }, true},
        {Beli, "Memo", "memo"},
        {ReturJual, "edtMemo", "memo"},
        {ReturBeli, "edtMemo", "memo"},
        {TukarPelanggan, "Memo", "catatan"},
        {TukarSupplier, "Memo", "catatan"},
        {Penyesuaian, "edtMemo", "memo"},
        {Mutasi, "edtMemo", "memo"},
        {BayarHutang, "edtNoReferensi", "noreferensi"},
        {BayarHutang, "mmoMemo", "memo"},
        {TerimaPiutang, "edtNoReferensi", "noreferensi"},
        {TerimaPiutang, "mmoMemo", "memo"},
        {Barang, "edtKode", "kode"},
        {Barang, "edtBarcode", "Barcode"},
        {Barang, "edtNama", "nama"},
        {Barang, "mmoMemo", "memo"},
    };
    return fields;
}

class HostileEntryTest : public HostileInputTest {
protected:
    std::unique_ptr<TfrmTransaksi> open(const EntryScreen& s) {
        s.fill(db());
        std::unique_ptr<TfrmTransaksi> f(s.open());
        f->show();
        QApplication::setActiveWindow(f.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        m_keysBefore = keys(s);
        if (s.existingKey)
            m_existingBefore = rowText(s, D(s.existingKey));
        m_countsBefore = rowCounts();
        return f;
    }
    static QStringList keys(const EntryScreen& s) {
        return column(D("select `%1` from `%2` order by 1").arg(D(s.key), D(s.table)));
    }
    static QString rowText(const EntryScreen& s, const QString& key) {
        TKvDataset ds(db());
        ds.setReadOnly(true);
        ds.setSQL(D("select * from `%1` where `%2` = %3").arg(D(s.table), D(s.key), Quote(key)));
        ds.open();
        QStringList values;
        for (int i = 0; i < ds.fieldCount(); ++i)
            values << ds.field(i).asString();
        return values.join(u'|');
    }
    // The saved document's key, or nothing when none was saved: then the database is as it was.
    std::optional<QString> savedKey(const EntryScreen& s, bool reportedSaved) {
        const auto counts = rowCounts(); // every table is still there
        QStringList added = keys(s);
        for (const QString& k : m_keysBefore)
            added.removeOne(k);
        const bool saved = s.existingKey ? reportedSaved : !added.isEmpty();
        if (!saved) {
            expectOnlyAdded(m_countsBefore, counts, QString(), 0);
            if (s.existingKey) {
                EXPECT_EQ(rowText(s, D(s.existingKey)), m_existingBefore);
            }
            return std::nullopt;
        }
        if (s.existingKey)
            return D(s.existingKey);
        EXPECT_EQ(added.size(), 1);
        return added.first();
    }
    // The saved document's value of col, or nothing when none was saved.
    std::optional<QString> saved(const EntryScreen& s, const QString& col, bool reportedSaved) {
        const auto key = savedKey(s, reportedSaved);
        if (!key)
            return std::nullopt;
        return scalar(D("select `%1` from `%2` where `%3` = %4").arg(col, D(s.table), D(s.key), Quote(*key)));
    }

    QStringList m_keysBefore;
    QString m_existingBefore;
    QMap<QString, qint64> m_countsBefore;
};

TEST_F(HostileEntryTest, EveryHeaderTextOfTheDocumentsIsStoredAsShownOrRefused) {
    for (const EntryField& field : EntryFields()) {
        for (const Hostile& h : HostileTexts()) {
            SCOPED_TRACE(std::string(field.screen.name) + "." + field.edit + ": " + h.name);
            auto f = open(field.screen);
            if (field.before)
                field.before(f.get());
            auto* w = f->findChild<QWidget*>(D(field.edit));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isEnabled());
            const Entered in = enter(w, h);
            const QString& shown = in.shown;
            messages.clear();
            QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
            const QStringList said = messages.texts();
            const auto stored = saved(field.screen, D(field.column), said.value(0) == Saved);
            judge(w, in, said, {Saved}, stored, fits(D(field.screen.table), D(field.column), shown),
                  field.trimmed ? Kept::Trimmed : Kept::AsShown);
        }
    }
}

// A text column of the documents' line grids, in its first line.
struct LineField {
    const EntryScreen& screen;
    const char* grid;
    const char* field;
    const char* table; // the document's line table, by the header's key column
    const char* column;
};

const QList<LineField>& LineFields() {
    static const QList<LineField> fields = {
        {Jual, "dbgTemp", "memo", "jualdetail", "memo"},
        {Beli, "dbgTemp", "memo", "belidetail", "memo"},
        {ReturJual, "dbgTemp", "memo", "returjual_detail", "memo"},
        {ReturBeli, "dbgTemp", "memo", "returbeli_detail", "memo"},
        {TukarPelanggan, "dbgTemp", "memo", "penukaran_pelanggan_bs", "memo"},
        {TukarSupplier, "dbgTemp", "memo", "penukaran_supplier_bs", "memo"},
        {Penyesuaian, "dbgTemp", "memo", "stoktaking_detail", "memo"},
        {BayarHutang, "dbgPembayaranTerbayar", "nomordokumen", "pembayaran_terbayar", "nomordokumen"},
        {TerimaPiutang, "dbgPenerimaanTerbayar", "nomordokumen", "penerimaan_terbayar", "nomordokumen"},
    };
    return fields;
}

// A cell's text is the line's: typed into the cell's editor and handed over with Enter, then the
// document saved. The cell refuses with one message (and no line keeps the text), or the save
// stores exactly what the cell showed.
TEST_F(HostileEntryTest, EveryTextCellOfTheLinesIsStoredAsShownOrRefused) {
    for (const LineField& field : LineFields()) {
        for (const Hostile& h : HostileTexts()) {
            SCOPED_TRACE(std::string(field.screen.name) + "." + field.grid + "." + field.field + ": " +
                         h.name);
            auto f = open(field.screen);
            auto* grid = f->findChild<TKvLineGrid*>(D(field.grid));
            ASSERT_NE(grid, nullptr);
            grid->setFocus();
            const QModelIndex cell = grid->model()->index(0, grid->columnOf(D(field.field)));
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(editor && grid->isEditing());
            messages.clear();
            const Entered in = enter(editor, h);
            QTest::keyClick(editor, Qt::Key_Return);
            const QStringList atCell = messages.texts();
            messages.clear();
            QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
            const QStringList said = messages.texts();
            const auto header = savedKey(field.screen, said.value(0) == Saved);
            std::optional<QString> stored;
            if (header)
                stored =
                    scalar(D("select ifnull(`%1`, '') from `%2` where `%3` = %4")
                               .arg(D(field.column), D(field.table), D(field.screen.key), Quote(*header)));
            if (!atCell.isEmpty()) {
                // Refused at the cell, whose editor keeps the text for correction: the save
                // refuses it once more, or the document goes without it.
                expectOneRefusal(atCell);
                EXPECT_TRUE(said == atCell || said == QStringList{Saved})
                    << said.join(D(" | ")).toStdString();
                EXPECT_NE(stored.value_or(QString()), in.shown);
                stored.reset();
            }
            judge(editor, in, atCell.isEmpty() ? said : atCell, {Saved}, stored,
                  fits(D(field.table), D(field.column), in.shown));
        }
    }
}

// --- numbers ------------------------------------------------------------------------------------

// The verdict on a number: what the field took is refused with one message where it was typed
// or when saved (and no record keeps it), or it is a number the reader accepts and the record
// keeps exactly that number (to the decimals its column keeps). A refusal may correct the value
// instead (to the stock on hand).
void judgeNumber(const Entered& in, const QStringList& atField, const QStringList& said,
                 const QStringList& successMessages, const std::optional<QString>& stored,
                 int places = Decimal::Places) {
    Decimal typed;
    const bool valid = TryParseUserNumber(in.shown, &typed) || in.shown.trimmed().isEmpty();
    typed = typed.round(places);
    bool ok = false;
    const Decimal kept = stored ? Decimal::fromString(QStringView(*stored), &ok) : Decimal();
    EXPECT_TRUE(!stored || ok || stored->isEmpty()) << "stored no number: " << stored->toStdString();
    if (!atField.isEmpty()) {
        expectOneRefusal(atField);
        EXPECT_TRUE(said == atField || said == successMessages) << said.join(D(" | ")).toStdString();
        if (stored && valid) {
            EXPECT_NE(kept, typed) << "refused, and stored all the same";
        }
        return;
    }
    if (stored && said == successMessages) {
        EXPECT_TRUE(valid) << "stored although the reader refuses it";
        EXPECT_EQ(kept, typed) << stored->toStdString();
        return;
    }
    EXPECT_FALSE(stored) << "a message, and stored all the same: " << said.join(D(" | ")).toStdString();
    expectOneRefusal(said);
}

struct ListNumber {
    const ListScreen& screen;
    const char* edit;
    const char* column;
};

TEST_F(HostileListTest, TheNumberFieldsOfTheListsRefuseOrStoreTheNumber) {
    const ListNumber fields[] = {
        {Termin, "edtHari", "hari"},
        {Pelanggan, "edtMaxPiutang", "maxpiutang"},
        {Supplier, "edtMaxHutang", "maxhutang"},
    };
    for (const ListNumber& field : fields) {
        std::unique_ptr<TfrmDataDtl> f(field.screen.create());
        f->OpenList();
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        for (const Hostile& h : HostileNumbers()) {
            SCOPED_TRACE(std::string(field.screen.name) + "." + field.edit + ": " + h.name);
            startNewRow(f.get(), field.screen, QString());
            if (field.screen.required.isEmpty())
                typeText(f->findChild<QLineEdit*>(D("edtTermin")), QString::number(++m_filler));
            auto* w = f->findChild<QLineEdit*>(D(field.edit));
            ASSERT_NE(w, nullptr);
            const Entered in = enter(w, h);
            const auto before = rowCounts();
            messages.clear();
            f->btnPost->click();
            const auto stored = newRow(field.screen, before, D(field.column));
            judgeNumber(in, {}, messages.texts(), {}, stored);
            if (f->editing())
                f->actCancel->trigger();
        }
    }
}

// The documents' figures: the strict number edits of the sales and purchase screens, the goods'
// cost price, and the number cells of the line grids.
struct EntryNumber {
    const EntryScreen& screen;
    const char* edit;             // the input, or the line grid
    const char* field;            // the grid's column; none for an input
    const char* table;            // where the figure goes (by the header's key)
    const char* column;           // or what it is stored as
    int places = Decimal::Places; // the decimals it keeps, rounded half away from zero
};

TEST_F(HostileEntryTest, TheFiguresOfTheDocumentsRefuseOrStoreTheNumber) {
    const EntryNumber fields[] = {
        {Jual, "edtDiskPersen", nullptr, "jual", "diskpersen"},
        {Jual, "edtDiskNilai", nullptr, "jual", "disknilai"},
        {Jual, "edtPersenPajak", nullptr, "jual", "pajakpersen"},
        {Beli, "edtDiskNilai", nullptr, "beli", "disknilai"},
        // The cost price is kept in whole rupiah, by design.
        {Barang, "edtHargaPokok", nullptr, "barang", "hargapokok", 0},
        {Jual, "dbgTemp", "qty", "jualdetail", "qty"},
        {Beli, "dbgTemp", "qty", "belidetail", "qty"},
        {Beli, "dbgTemp", "hargabeli", "belidetail", "hargabeli"},
        // Kept as the change from the 96 pieces on hand.
        {Penyesuaian, "dbgTemp", "qty", "stoktaking_detail", "qty + 96"},
        {BayarHutang, "dbgPembayaranTerbayar", "saldo", "pembayaran_terbayar", "saldo"},
    };
    for (const EntryNumber& field : fields) {
        for (const Hostile& h : HostileNumbers()) {
            SCOPED_TRACE(std::string(field.screen.name) + "." + field.edit + "." +
                         (field.field ? field.field : "") + ": " + h.name);
            auto f = open(field.screen);
            QLineEdit* w = nullptr;
            if (field.field) {
                auto* grid = f->findChild<TKvLineGrid*>(D(field.edit));
                ASSERT_NE(grid, nullptr);
                grid->setFocus();
                const QModelIndex cell = grid->model()->index(0, grid->columnOf(D(field.field)));
                grid->setCurrentIndex(cell);
                grid->edit(cell);
                w = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            } else {
                if (auto* tabs = f->findChild<QTabWidget*>())
                    tabs->setCurrentIndex(tabs->count() > 1 ? 1 : 0);
                w = f->findChild<QLineEdit*>(D(field.edit));
            }
            ASSERT_NE(w, nullptr);
            messages.clear();
            const Entered in = enter(w, h);
            QTest::keyClick(w, Qt::Key_Return);
            const QStringList atField = messages.texts();
            messages.clear();
            QTest::keyClick(f.get(), Qt::Key_S, Qt::ControlModifier);
            const QStringList said = messages.texts();
            const auto header = savedKey(field.screen, said.value(0) == Saved);
            std::optional<QString> stored;
            if (header)
                stored =
                    scalar(D("select %1 from `%2` where `%3` = %4 limit 1")
                               .arg(D(field.column), D(field.table), D(field.screen.key), Quote(*header)));
            judgeNumber(in, atField, said, {Saved}, stored, field.places);
        }
    }
}

// --- searches -----------------------------------------------------------------------------------

// A list or register open on its rows, and how it is made.
struct SearchScreen {
    const char* name;
    std::function<TfrmData*()> create;
    bool period = false; // a register: opened over every date
};

const QList<SearchScreen>& SearchScreens() {
    static const QList<SearchScreen> screens = {
        {"gudang", [] { return new TfrmDataGudang; }},
        {"termin", [] { return new TfrmDataTermin; }},
        {"kategori", [] { return new TfrmDataKategoriBarang; }},
        {"satuan", [] { return new TfrmDataSatuan; }},
        {"merk", [] { return new TfrmDataMerk; }},
        {"tipe", [] { return new TfrmDataTipe; }},
        {"bank", [] { return new TfrmDataBank; }},
        {"jabatan", [] { return new TfrmDataJabatan; }},
        {"karyawan", [] { return new TfrmDataKaryawan; }},
        {"pelanggan", [] { return new TfrmDataPelanggan; }},
        {"supplier", [] { return new TfrmDataSupplier; }},
        {"user", [] { return new TfrmDataUser; }},
        {"user level", [] { return new TfrmDataUserLevel; }},
        {"goods", [] { return new TfrmDataBarang; }},
        {"sales register", [] { return new TfrmDataJual; }, true},
        {"purchase register", [] { return new TfrmDataBeli; }, true},
        {"sales returns", [] { return new TfrmDataReturJual; }, true},
        {"purchase returns", [] { return new TfrmDataReturBeli; }, true},
        {"customer exchanges", [] { return new TfrmDataPenukaranBarangPembeli; }, true},
        {"supplier exchanges", [] { return new TfrmDataPenukaranBarangSupplier; }, true},
        {"stock adjustments", [] { return new TfrmDataPenyesuaianStok; }, true},
        {"transfers", [] { return new TfrmDataMutasiBarang; }, true},
        {"supplier payments", [] { return new TfrmDataPembayaranHutang; }, true},
        {"customer receipts", [] { return new TfrmDataPenerimaanPiutang; }, true},
    };
    return screens;
}

// The search box of every list and register takes any text: it only narrows the rows (to those
// showing the text), says nothing, and the database stays as it was. A brand stored with the
// text is found by it.
TEST_F(HostileInputTest, TheSearchBoxesOfTheListsAndRegistersOnlyNarrowTheRows) {
    FillDocumentShop(db());
    for (const Hostile& h : HostileTexts())
        if (storable(h.text) && h.text.size() <= 30)
            db()->Execute(D("insert into merk (merk) values (%1)").arg(Quote(h.text)));
    for (const SearchScreen& screen : SearchScreens()) {
        std::unique_ptr<TfrmData> f(screen.create());
        f->tmrCari->setInterval(0);
        f->show();
        if (screen.period) {
            auto* r = qobject_cast<TfrmDataDtlOpt*>(f.get());
            ASSERT_NE(r, nullptr) << screen.name;
            r->SetPeriod({QDate(2000, 1, 1), QDate(2100, 12, 31)});
            r->btnFilter->click();
        } else {
            f->OpenList();
        }
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        const int all = f->qryDaftar->recordCount();
        for (const Hostile& h : HostileTexts()) {
            SCOPED_TRACE(std::string(screen.name) + ": " + h.name);
            const auto before = rowCounts();
            messages.clear();
            const Entered in = enter(f->edtKeyword, h);
            ASSERT_TRUE(waitUntil([&] { return !f->tmrCari->isActive(); }));
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(D(" | ")).toStdString();
            expectOnlyAdded(before, rowCounts(), QString(), 0);
            EXPECT_TRUE(f->qryDaftar->active());
            EXPECT_LE(f->qryDaftar->recordCount(), all);
            if (QString(screen.name) == D("merk") && storable(in.shown) && in.shown.size() <= 30) {
                EXPECT_TRUE(f->qryDaftar->locate(D("merk"), in.shown)) << "the brand holding the text";
            }
        }
    }
}

// The till's code box takes any text: a code no goods has is told once, and nothing is rung up.
TEST_F(HostileInputTest, TheTillsCodeBoxTellsAnUnknownCodeOnce) {
    FillDocumentShop(db());
    TfrmPenjualanPOS f(db());
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (const Hostile& h : HostileTexts()) {
        SCOPED_TRACE(h.name);
        const auto before = rowCounts();
        messages.clear();
        enter(f.edtKode, h);
        QTest::keyClick(f.edtKode, Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList{D("Data barang tidak ada!")});
        EXPECT_EQ(f.sale()->LineCount(), 0);
        expectOnlyAdded(before, rowCounts(), QString(), 0);
    }
}

// The company profile of the program settings: kept as lines of text in one row of bytes (up to
// 64 KB), so that a value must come back as it was typed, whatever its characters.
TEST_F(HostileInputTest, TheCompanyProfileKeepsWhatWasTyped) {
    struct ProfileField {
        const char* edit;
        NCompany item;
    };
    const ProfileField fields[] = {
        {"edtNamaKantor", cpNama},
        {"mmoAlamatKantor", cpAlamat},
        {"edtTelpKantor", cpTelp},
        {"edtFaxKantor", cpFax},
    };
    const auto storedProfile = [] {
        CompanyProfile() = TCompanyProfile();
        LoadCompanyProfile(db());
        return CompanyProfile().Company;
    };
    for (const ProfileField& field : fields) {
        for (const Hostile& h : HostileTexts()) {
            SCOPED_TRACE(std::string(field.edit) + ": " + h.name);
            CompanyProfile() = TCompanyProfile();
            CompanyProfile().Company[cpNama] = D("Toko");
            CompanyProfile().Company[cpAlamat] = D("Jl. Mawar 1");
            CompanyProfile().Company[cpPimpinan] = D("Pak Budi");
            SaveCompanyProfile(db());
            const auto before = storedProfile();
            Entered in;
            bool shown = false;
            whenModalShows<TfrmSettingProgram>([&](TfrmSettingProgram* dlg) {
                shown = true;
                auto* w = dlg->findChild<QWidget*>(D(field.edit));
                ASSERT_NE(w, nullptr);
                in = enter(w, h);
                EXPECT_TRUE(in.shown == in.typed || heldBackVisibly(w, in)) << "the field changed the input";
                in.typed = in.shown; // judged here, while the field is there
                messages.clear();
                dlg->btnOK->click();
            });
            RunCommand(ShowSettingProgram);
            ASSERT_TRUE(shown);
            const auto after = storedProfile();
            auto others = after;
            others[size_t(field.item)] = before[size_t(field.item)];
            EXPECT_EQ(others, before) << "another item of the profile changed";
            const bool changed = after != before;
            judge(nullptr, in, messages.texts(), {},
                  changed || messages.texts().isEmpty() ? std::optional<QString>(after[size_t(field.item)])
                                                        : std::nullopt,
                  in.shown.toUtf8().size() < 60000, Kept::Bytes);
        }
    }
}

} // namespace
