#pragma once

#include "Decimal.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <optional>

class QKeyEvent;

// The numeric keypad's decimal key types the locale's decimal separator (",", in Indonesian),
// whatever the keyboard layout sends. Returns true when event was that key and was handled.
bool HandleKeypadDecimal(QLineEdit* edit, QKeyEvent* event);

// A line edit for amounts, prices, quantities and percentages, not bound to a field (data-aware
// number edits are plain line edits bound by TKvFieldLinks, which reads them the same way).
// While focused it shows the value in its edit format ("0.####", no grouping) so the user edits
// plain digits, selected when the edit is reached from the keyboard so that typing replaces
// them; otherwise in its display format (",0.00" by default). Only what ParseUserNumber
// accepts is taken, and a blank text is 0. Bad text or a value outside the limits is refused with
// a message when the user leaves the edit or presses Enter: the text stays as typed and the focus
// comes back, nothing is silently changed.
class TKvNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKvNumberEdit(QWidget* parent = nullptr);

    // The last accepted value: updated as the user types whenever the text is a valid number
    // within the limits (so totals follow the typing), and by commit(). Half-typed or bad text
    // leaves it at the last valid text's value, so a form calls commit() before it uses the
    // value for a save: that refuses what is still wrong.
    Decimal value() const { return m_value; }
    // Shows value at once (display or edit format by focus); does not emit valueChanged.
    void setValue(const Decimal& value);

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format);
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& format);

    // Optional limits, inclusive (0..100 for a percentage); a value outside is refused.
    void setMinimum(std::optional<Decimal> minimum) { m_minimum = minimum; }
    void setMaximum(std::optional<Decimal> maximum) { m_maximum = maximum; }
    void setRange(const Decimal& minimum, const Decimal& maximum);
    std::optional<Decimal> minimum() const { return m_minimum; }
    std::optional<Decimal> maximum() const { return m_maximum; }

    // Takes the text as the value. On bad text or a value outside the limits shows the message
    // (when showMessage), keeps the text, puts the focus back and returns false.
    bool commit(bool showMessage = true);
    // What commit would refuse now, or an empty text when the current text is acceptable.
    QString validationError() const { return validationError(text()); }
    // The same for text.
    QString validationError(const QString& text) const;

signals:
    // The value changed through the user's typing or commit (not through setValue).
    void valueChanged(const Decimal& value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool parseText(const QString& text, Decimal* out, QString* error) const;
    void showValue(bool editing);
    void typed();

    Decimal m_value;
    QString m_displayFormat = QStringLiteral(",0.00");
    QString m_editFormat = QStringLiteral("0.####");
    std::optional<Decimal> m_minimum;
    std::optional<Decimal> m_maximum;
    bool m_refusing = false; // a refusal message is up
};

// The editor of number cells in grids: a line edit showing the cell's value in editFormat, read
// back with ParseUserNumber (a blank cell stores null). Enter or Tab on bad text shows the
// message and keeps the editor open; if the editor is closed anyway (the user clicked
// elsewhere), the message is shown and the cell keeps its old value.
class TKvNumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TKvNumberDelegate(QObject* parent = nullptr,
                               const QString& editFormat = QStringLiteral("0.####"));

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QString m_editFormat;
};
