#include "KvNumberEdit.h"

#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumberText.h"

#include <QAbstractItemModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

QString limitText(const Decimal& d) {
    return FormatFloat(QStringLiteral(",0.####"), d);
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The message that refuses text in a number cell, or an empty text; a blank cell is null.
QString cellError(const QString& text) {
    return text.trimmed().isEmpty() ? QString() : InvalidNumberMessage(text);
}

} // namespace

bool HandleKeypadDecimal(QLineEdit* edit, QKeyEvent* event) {
    if (!edit || edit->isReadOnly() || !(event->modifiers() & Qt::KeypadModifier))
        return false;
    // Layouts send the keypad's decimal key as "." or as ",": either way it means the decimals.
    if (event->key() != Qt::Key_Period && event->key() != Qt::Key_Comma)
        return false;
    edit->insert(DecimalSeparator());
    event->accept();
    return true;
}

// ---- TKvNumberEdit ----

namespace {

// Text the edit would refuse is never acceptable input, only on its way to it: Qt then announces
// no finished edit for it, so that whoever listens does not refuse it a second time after the
// edit itself has said why (the user would see the same message twice). Typing is never blocked.
class TNumberEditValidator : public QValidator {
public:
    explicit TNumberEditValidator(TKvNumberEdit* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int&) const override {
        return m_edit->validationError(input).isEmpty() ? Acceptable : Intermediate;
    }

private:
    TKvNumberEdit* m_edit;
};

} // namespace

TKvNumberEdit::TKvNumberEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TNumberEditValidator(this));
    connect(this, &QLineEdit::textEdited, this, &TKvNumberEdit::typed);
    showValue(false);
}

void TKvNumberEdit::setValue(const Decimal& value) {
    m_value = value;
    showValue(hasFocus() && !isReadOnly());
}

void TKvNumberEdit::setDisplayFormat(const QString& format) {
    m_displayFormat = format;
    if (!hasFocus())
        showValue(false);
}

void TKvNumberEdit::setEditFormat(const QString& format) {
    m_editFormat = format;
    if (hasFocus() && !isReadOnly())
        showValue(true);
}

void TKvNumberEdit::setRange(const Decimal& minimum, const Decimal& maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void TKvNumberEdit::showValue(bool editing) {
    setText(FormatFloat(editing ? m_editFormat : m_displayFormat, m_value));
}

bool TKvNumberEdit::parseText(const QString& t, Decimal* out, QString* error) const {
    Decimal v;
    if (!t.trimmed().isEmpty() && !TryParseUserNumber(t, &v)) {
        *error = InvalidNumberMessage(t);
        return false;
    }
    if (m_minimum && m_maximum && (v < *m_minimum || v > *m_maximum)) {
        *error =
            QStringLiteral("Nilai harus antara %1 dan %2").arg(limitText(*m_minimum), limitText(*m_maximum));
        return false;
    }
    if (m_minimum && v < *m_minimum) {
        *error = QStringLiteral("Nilai tidak boleh kurang dari %1").arg(limitText(*m_minimum));
        return false;
    }
    if (m_maximum && v > *m_maximum) {
        *error = QStringLiteral("Nilai tidak boleh lebih dari %1").arg(limitText(*m_maximum));
        return false;
    }
    *out = v;
    return true;
}

QString TKvNumberEdit::validationError(const QString& text) const {
    Decimal v;
    QString error;
    return parseText(text, &v, &error) ? QString() : error;
}

void TKvNumberEdit::typed() {
    // Half-typed text ("1." on the way to "1.250") leaves the value alone; commit judges it.
    Decimal v;
    QString error;
    if (parseText(text(), &v, &error) && v != m_value) {
        m_value = v;
        Q_EMIT valueChanged(v);
    }
}

bool TKvNumberEdit::commit(bool showMessage) {
    Decimal v;
    QString error;
    if (!parseText(text(), &v, &error)) {
        if (showMessage && !m_refusing) {
            m_refusing = true;
            ShowWarning(error);
            m_refusing = false;
            setFocus(Qt::OtherFocusReason);
            selectAll();
        }
        return false;
    }
    if (v != m_value) {
        m_value = v;
        Q_EMIT valueChanged(v);
    }
    return true;
}

void TKvNumberEdit::focusInEvent(QFocusEvent* event) {
    // Reformat only when the text is the shown value, never over text being refused.
    if (!isReadOnly() && !m_refusing && text() == FormatFloat(m_displayFormat, m_value))
        showValue(true);
    QLineEdit::focusInEvent(event);
    // Reached from the keyboard (Enter, Tab, a window opening), the number is selected so that
    // typing replaces it; a click puts the cursor where it was clicked.
    if (!isReadOnly() && event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void TKvNumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_refusing)
        return;
    if (isReadOnly()) {
        showValue(false);
        return;
    }
    // A context menu or another window taking the focus is no leaving of the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (commit(true))
        showValue(false);
}

void TKvNumberEdit::keyPressEvent(QKeyEvent* event) {
    if (HandleKeypadDecimal(this, event))
        return;
    if (isEnter(event) && !isReadOnly() && !commit(true)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- TKvNumberDelegate ----

TKvNumberDelegate::TKvNumberDelegate(QObject* parent, const QString& editFormat)
    : QStyledItemDelegate(parent), m_editFormat(editFormat) {}

QWidget* TKvNumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edtAngka"));
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

void TKvNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QVariant v = index.data(Qt::EditRole);
    QString text;
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        text = FormatFloat(m_editFormat, v.value<Decimal>());
    } else if (v.isValid() && !v.isNull()) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            text = FormatFloat(m_editFormat, UserNumberValue(v).value<Decimal>());
            break;
        default:
            // A model that gives text for editing has already formatted it.
            text = v.toString();
            break;
        }
    }
    edit->setText(text);
}

void TKvNumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return QStyledItemDelegate::setModelData(editor, model, index);
    const QString error = cellError(edit->text());
    if (!error.isEmpty()) {
        // The editor is closing: the cell keeps what it held.
        ShowWarning(error);
        return;
    }
    model->setData(index, ParseUserNumberOrNull(edit->text()), Qt::EditRole);
}

bool TKvNumberDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKeypadDecimal(edit, key))
            return true;
        if (isEnter(key) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const QString error = cellError(edit->text());
            if (!error.isEmpty()) {
                ShowWarning(error);
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
