/*
 * Binds input widgets to fields of a TKvDataset in both directions. The dataset's current-row,
 * reset, row and state signals reload the bound widgets, and user edits are written into the
 * current record as they happen. Loading runs under m_loading so that the widgets' own change
 * signals are not taken for input. Writing happens only while the dataset is in edit or insert,
 * and updateRecord writes every edit once more so that a number still unfinished is reported. A
 * state change also clears the modified flag and switches each widget between writable, with the
 * editing colour, and read-only.
 */
#include "KvFieldLinks.h"

#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvNumberEdit.h"
#include "KvNumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace {

// Each bound widget carries its field name and a pointer to its links object as dynamic
// properties; linksOf reads the pointer back, and unbind clears both.
const char* const FieldProperty = "kvField";
const char* const LinksProperty = "kvLinks";

// Set through setNullable: a date edit with it lets its minimum date stand for null, both when
// shown and when written, and empties on Delete or Backspace.
const char* const NullableProperty = "kvNullable";

bool nullableDate(const QWidget* edit) {
    return edit->property(NullableProperty).toBool();
}

bool isNumeric(TFieldType t) {
    return IsNumericField(t);
}

// What the user typed, as a value of the field's kind: blank is null, anything else must be what
// ParseUserNumber accepts (and whole for an integer field). Throws EConvertError otherwise.
QVariant parseNumber(const QString& text, TFieldType type) {
    const QVariant v = ParseUserNumberOrNull(text);
    if (v.isNull() || !IsIntegerField(type))
        return v;
    const Decimal d = v.value<Decimal>();
    // For example "12.5" rounds to 13, differs from itself and throws, while "12.0" passes and
    // becomes 12.
    if (d.round(0) != d)
        throw EConvertError(QStringLiteral("'%1' bukan bilangan bulat yang sah").arg(text.trimmed()));
    // The scaled units divided by Decimal::Scale give the whole number, so an integer field
    // receives an integer rather than a Decimal.
    return QVariant(d.units() / Decimal::Scale);
}

// Null gives empty text, which parseNumber turns back into null. The edit format applies in edit
// or insert, the display format otherwise, and the value's own text when the format is empty. A
// Decimal is formatted as it is, an integer field's value is first scaled into a Decimal, and
// anything else goes through double.
QString numberText(const TKvFieldDef& f, const QVariant& v, bool editing) {
    if (!v.isValid() || v.isNull())
        return QString();
    const QString format = editing ? f.editFormat : f.displayFormat;
    if (format.isEmpty())
        return v.toString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return FormatFloat(format, v.value<Decimal>());
    if (IsIntegerField(f.type))
        return FormatFloat(format, Decimal::fromUnits(v.toLongLong() * Decimal::Scale));
    return FormatFloat(format, v.toDouble());
}

} // namespace

TKvFieldLinks::TKvFieldLinks(TKvDataset* dataset, QObject* parent) : QObject(parent), m_ds(dataset) {
    // Without a dataset nothing is connected, and fieldIndex then yields -1, so bound edits show
    // no value and are never written.
    if (!dataset)
        return;
    connect(dataset, &TKvDataset::currentChanged, this, [this] { refresh(); });
    // Connected before the state handler below, and Qt calls slots in connection order, so a state
    // change clears the modified flag first and then reloads and re-enables the edits.
    connect(dataset, &TKvDataset::stateChanged, this, [this] { m_modified = false; });
    connect(dataset, &TKvDataset::dataReset, this, [this] { refresh(); });
    // Only a change to the current row reloads the edits; changes to other rows leave them
    // untouched.
    connect(dataset, &TKvDataset::rowChanged, this, [this](int row) {
        if (m_ds && row == m_ds->recNo())
            refresh();
    });
    connect(dataset, &TKvDataset::stateChanged, this, [this] {
        refresh();
        applyState();
    });
}

TKvFieldLinks::~TKvFieldLinks() = default;

QColor TKvFieldLinks::editColor() {
    return QColor(0xFF, 0xFB, 0xF0);
}

TKvFieldLinks* TKvFieldLinks::linksOf(const QWidget* edit) {
    if (!edit)
        return nullptr;
    return qobject_cast<TKvFieldLinks*>(edit->property(LinksProperty).value<QObject*>());
}

// Binding an edit that is already bound only changes its field and reloads it. A first binding
// records the link, tags the widget and wires its change signal by kind; other widget kinds are
// neither loaded nor written, only made writable or not.
void TKvFieldLinks::bind(QWidget* edit, const QString& field) {
    if (!edit)
        return;
    if (Link* l = find(edit)) {
        l->field = field;
        edit->setProperty(FieldProperty, field);
        show(*l);
        return;
    }
    m_links.append(Link{edit, field});
    edit->setProperty(FieldProperty, field);
    edit->setProperty(LinksProperty, QVariant::fromValue<QObject*>(this));
    // Drops the destroyed edit's link together with any link whose guarded pointer is already
    // null.
    connect(edit, &QObject::destroyed, this, [this](QObject* o) {
        m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                     [o](const Link& l) { return l.edit.isNull() || l.edit.data() == o; }),
                      m_links.end());
    });

    // Line edits listen to textEdited, which fires on user input only; the other kinds' signals
    // also fire on programmatic changes and rely on m_loading. Line and date edits also get the
    // event filter.
    if (auto* e = qobject_cast<QLineEdit*>(edit)) {
        connect(e, &QLineEdit::textEdited, this, [this, e] { userChanged(e); });
        e->installEventFilter(this);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(edit)) {
        connect(e, &QPlainTextEdit::textChanged, this, [this, e] { userChanged(e); });
    } else if (auto* e = qobject_cast<QComboBox*>(edit)) {
        connect(e, &QComboBox::currentIndexChanged, this, [this, e] { userChanged(e); });
        connect(e, &QComboBox::editTextChanged, this, [this, e] { userChanged(e); });
    } else if (auto* e = qobject_cast<QCheckBox*>(edit)) {
        connect(e, &QCheckBox::toggled, this, [this, e] { userChanged(e); });
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(edit)) {
        connect(e, &QDateTimeEdit::dateTimeChanged, this, [this, e] { userChanged(e); });
        e->installEventFilter(this);
    }
    // The new edit shows the current value and takes the dataset's present writable state at once.
    show(m_links.last());
    setWritable(edit, editing());
}

// Removes every connection from the edit to this object, the destroyed handler included, and both
// properties; an edit that is not bound is ignored.
void TKvFieldLinks::unbind(QWidget* edit) {
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        if (m_links[i].edit == edit) {
            disconnect(edit, nullptr, this, nullptr);
            edit->removeEventFilter(this);
            edit->setProperty(FieldProperty, QVariant());
            edit->setProperty(LinksProperty, QVariant());
            m_links.removeAt(i);
            return;
        }
    }
}

QList<QWidget*> TKvFieldLinks::edits() const {
    QList<QWidget*> result;
    for (const Link& l : m_links)
        if (l.edit)
            result << l.edit.data();
    return result;
}

QString TKvFieldLinks::fieldOf(const QWidget* edit) const {
    for (const Link& l : m_links)
        if (l.edit == edit)
            return l.field;
    return QString();
}

// Field names compare case-insensitively here, and the first live match wins; fieldOf instead
// returns the name exactly as given to bind.
QWidget* TKvFieldLinks::editOf(const QString& field) const {
    for (const Link& l : m_links)
        if (l.edit && l.field.compare(field, Qt::CaseInsensitive) == 0)
            return l.edit.data();
    return nullptr;
}

TKvFieldLinks::Link* TKvFieldLinks::find(const QWidget* edit) {
    for (Link& l : m_links)
        if (l.edit == edit)
            return &l;
    return nullptr;
}

// -1 with no dataset or an inactive one; every caller treats a negative index as nothing to show
// or write.
int TKvFieldLinks::fieldIndex(const Link& link) const {
    return m_ds && m_ds->active() ? m_ds->fieldIndex(link.field) : -1;
}

// Only edit and insert count: this decides the writable state, whether user changes reach the
// dataset, and whether numbers use the edit format.
bool TKvFieldLinks::editing() const {
    return m_ds && (m_ds->state() == TKvDataset::dsEdit || m_ds->state() == TKvDataset::dsInsert);
}

void TKvFieldLinks::refresh() {
    for (const Link& l : m_links)
        if (l.edit)
            show(l);
}

// The previous m_loading is restored rather than cleared, so a load that runs inside another
// leaves the outer one guarded.
void TKvFieldLinks::show(const Link& link) {
    QWidget* w = link.edit.data();
    if (!w)
        return;
    const int col = fieldIndex(link);
    const bool edit = editing();
    const QVariant v = col >= 0 ? m_ds->currentValue(col) : QVariant();
    const bool null = !v.isValid() || v.isNull();
    const bool wasLoading = m_loading;
    m_loading = true;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QString text;
        if (col >= 0) {
            const TKvFieldDef& f = m_ds->fieldDef(col);
            // Numeric fields use the formats; other fields take the dataset's display text, and an
            // unresolved field shows empty text.
            text = isNumeric(f.type) ? numberText(f, v, edit) : m_ds->displayText(col, v);
        }
        // Keep the cursor where the user types when the value is what the edit already shows.
        if (e->text() != text)
            e->setText(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        const QString text = null ? QString() : v.toString();
        if (e->toPlainText() != text)
            e->setPlainText(text);
    } else if (auto* e = qobject_cast<QComboBox*>(w)) {
        // The value is matched against item data first, then against item text ignoring case. Null
        // or no match leaves no selection, and an editable combo then shows the raw value as its
        // text.
        int index = -1;
        if (!null) {
            index = e->findData(v);
            if (index < 0)
                index = e->findText(v.toString(), Qt::MatchFixedString);
        }
        e->setCurrentIndex(index);
        if (e->isEditable() && index < 0)
            e->setEditText(null ? QString() : v.toString());
    } else if (auto* e = qobject_cast<QCheckBox*>(w)) {
        // Any nonzero integer counts as checked; write stores 1 or 0 back.
        e->setChecked(!null && v.toInt() != 0);
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(w)) {
        // A date edit cannot be empty: null shows its minimum as blank while browsing, and now
        // while editing (written before post).
        e->setSpecialValueText(QStringLiteral(" "));
        // A nullable date shows its minimum, the blank special text, in every state. A
        // non-nullable one set to now while editing raises no write here, because m_loading is
        // set.
        if (null) {
            if (edit && !nullableDate(e))
                e->setDateTime(QDateTime::currentDateTime());
            else
                e->setDateTime(e->minimumDateTime());
        } else if (v.typeId() == QMetaType::QDate) {
            e->setDate(v.toDate());
        } else {
            e->setDateTime(v.toDateTime());
        }
    }
    m_loading = wasLoading;
}

// The modified flag is set even when the text cannot be converted yet.
void TKvFieldLinks::userChanged(QWidget* edit) {
    if (m_loading || !editing())
        return;
    if (Link* l = find(edit)) {
        m_modified = true;
        try {
            write(*l);
        } catch (const EConvertError&) {
            // Half-typed numbers are written once they are complete; updateRecord reports them.
        }
    }
}

// Returns without writing when the edit matches how the current value would be shown, so an
// unchanged value keeps its stored form, for example a number more precise than its edit format.
void TKvFieldLinks::write(const Link& link) {
    QWidget* w = link.edit.data();
    const int col = fieldIndex(link);
    if (!w || col < 0 || !editing())
        return;
    const TKvFieldDef& f = m_ds->fieldDef(col);
    const QVariant old = m_ds->currentValue(col);
    QVariant v;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (isNumeric(f.type)) {
            if (e->text() == numberText(f, old, true))
                return;
            v = parseNumber(e->text(), f.type);
        } else {
            if (e->text() == m_ds->displayText(col, old))
                return;
            // An empty line edit gives null, except for string and memo fields, which take the
            // empty text.
            if (!e->text().isEmpty() || f.type == ftString || f.type == ftMemo)
                v = e->text();
        }
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        if (e->toPlainText() == (old.isNull() ? QString() : old.toString()))
            return;
        v = e->toPlainText();
    } else if (auto* e = qobject_cast<QComboBox*>(w)) {
        // A combo box has no comparison with the old value, so it writes on every call. An
        // editable one writes its text, or null when that is empty; otherwise the item's data when
        // valid, its text when not, and null when nothing is selected.
        if (e->isEditable())
            v = e->currentText().isEmpty() ? QVariant() : QVariant(e->currentText());
        else if (e->currentIndex() < 0)
            v = QVariant();
        else if (e->currentData().isValid())
            v = e->currentData();
        else
            v = e->currentText();
    } else if (auto* e = qobject_cast<QCheckBox*>(w)) {
        v = e->isChecked() ? 1 : 0;
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(w)) {
        // The minimum date of a nullable edit stands for null; a date field takes only the date
        // part.
        if (nullableDate(e) && e->dateTime() == e->minimumDateTime())
            v = QVariant();
        else if (f.type == ftDate)
            v = e->date();
        else
            v = e->dateTime();
    } else {
        return;
    }
    m_ds->setValue(col, v);
}

// Writes every live edit into the record. The first edit whose text is no valid number ends the
// loop, takes focus with its text selected, and its EConvertError goes on to the caller, so edits
// after it are not written.
void TKvFieldLinks::updateRecord() {
    if (!editing())
        return;
    for (const Link& l : m_links) {
        if (!l.edit)
            continue;
        try {
            write(l);
        } catch (const EConvertError&) {
            // The message that follows is about this edit: put the user there.
            l.edit->setFocus(Qt::OtherFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(l.edit.data()))
                e->selectAll();
            throw;
        }
    }
}

// Works on any widget, bound or not; a bound one is reloaded so that a null date switches between
// now and blank at once.
void TKvFieldLinks::setNullable(QWidget* edit, bool on) {
    edit->setProperty(NullableProperty, on);
    if (Link* l = find(edit))
        show(*l);
}

bool TKvFieldLinks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Delete or Backspace empties a date that may stay unknown.
        if (auto* d = qobject_cast<QDateTimeEdit*>(watched); d && nullableDate(d) && !d->isReadOnly()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                d->setDateTime(d->minimumDateTime());
                return true;
            }
            return QObject::eventFilter(watched, event);
        }
        auto* e = qobject_cast<QLineEdit*>(watched);
        const Link* l = e ? find(e) : nullptr;
        const int col = l ? fieldIndex(*l) : -1;
        // Only a line edit bound to a numeric field of an open dataset gets the keypad decimal
        // handling; a key it handles stops here.
        if (col >= 0 && isNumeric(m_ds->fieldDef(col).type) &&
            HandleKeypadDecimal(e, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void TKvFieldLinks::applyState() {
    const bool on = editing();
    for (const Link& l : m_links)
        if (l.edit)
            setWritable(l.edit.data(), on);
}

// Line, plain-text and date edits become read-only; other widgets instead ignore the mouse and
// cannot take focus. When not writable, the Base colour becomes the parent's Window colour so that
// the edit blends into the form; check boxes keep their palette.
void TKvFieldLinks::setWritable(QWidget* w, bool writable) {
    // Only edits the screen left enabled get the editing colour.
    const bool colour = writable && w->isEnabled();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(!writable);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setReadOnly(!writable);
    } else if (auto* e = qobject_cast<QDateTimeEdit*>(w)) {
        e->setReadOnly(!writable);
        e->setButtonSymbols(writable ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    } else {
        // Check boxes and combo boxes have no read-only mode.
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !writable);
        w->setFocusPolicy(writable ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (qobject_cast<QCheckBox*>(w))
        return;
    QPalette p = w->palette();
    // Without a parent, the default palette supplies the colours.
    const QPalette base = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    p.setColor(QPalette::Base, colour ? editColor() : base.color(QPalette::Window));
    // A closed, non-editable combo box paints its face with the button colour.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
        p.setColor(QPalette::Button, colour ? editColor() : base.color(QPalette::Button));
    w->setPalette(p);
}
