#pragma once

#include "Decimal.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <functional>

class TKvDataset;
class TKvLineDelegate;
class TKvLineFooter;
class TKvLineModel;

// One column of a line grid, as the entry screen declares it.
struct TKvLineColumn {
    enum class Kind {
        Text,   // shown and handed over as typed
        Number, // shown in displayFormat, edited as "0.####", read by the program's number reader
        Date,   // shown in displayFormat, edited with a date editor
        Pick,   // text with a pick button at the right: a click on it, or F4, runs onPick
        Unit,   // a drop-down of the row's units (unitChoices); a choice hands over the unit's id
    };

    QString field{};
    QString caption{};
    int width = 80;
    Kind kind = Kind::Text;
    bool editable = false;        // typed into, and shown in the editable colour
    bool editableOnBlank = false; // also on the blank row, where typing starts a new line
    QString displayFormat{};      // Number: ",0.00" when empty; Date: "dd/mm/yyyy" when empty
    bool sum = false;             // the footer shows the sum of the column
    QString footerText{};         // or a fixed text ("Subtotal =")
    bool hidden = false;
};

// Where Enter goes from one of the grid's stops.
enum class TKvEnterGo {
    NextStop,         // the next stop of the row; after the last, the first stop of the next row
    NextRowFirstStop, // the first stop of the next row
    RowFirstStop,     // the first stop of the same row
    Stay,
};

struct TKvEnterStop {
    QString field{};
    TKvEnterGo go = TKvEnterGo::NextStop;
    // Runs before the cursor moves; true when it took the key (for example, Enter on an empty
    // code cell opens the goods search instead of moving on).
    std::function<bool(int row)> onEnter{};
};

struct TKvUnitChoice {
    QVariant id{};
    QString name{};
};

// The line grid of the entry screens: the lines of the document being entered, typed into
// where the screen allows it, with pick buttons, unit drop-downs, a footer of sums, Delete, and
// an Enter walk over the cells the screen names.
//
// The grid holds no lines itself: it shows what its row source (usually the document's
// dataset) says and hands every change to the screen through the callbacks, which change the
// document and call reload(). A value typed into a cell is handed over as soon as its editor
// closes (Enter, Tab, leaving the cell, or commitOpenEditor() before a save); text the number
// reader refuses is never handed over: the editor stays open with it and says why.
class TKvLineGrid : public QTableView {
    Q_OBJECT
public:
    explicit TKvLineGrid(QWidget* parent = nullptr);
    ~TKvLineGrid() override;

    void setColumns(const QList<TKvLineColumn>& columns);
    const QList<TKvLineColumn>& lineColumns() const;
    const TKvLineColumn& lineColumn(int column) const;
    int columnOf(const QString& field) const; // -1 when no column shows the field

    // The rows: a dataset, in its order, or any source of values by row and field.
    void setDataset(TKvDataset* dataset);
    void setRowSource(std::function<int()> count,
                      std::function<QVariant(int row, const QString& field)> value);
    // One blank row after the last, to pick or type a new line into; values are what it shows.
    void setBlankRow(bool on, const QMap<QString, QVariant>& values = {});
    // The document changed its lines: a changed value repaints, an added or removed line
    // re-reads the rows, and the cursor stays where it was.
    void reload();

    int lineCount() const; // the document's lines, without the blank row
    bool isBlankRow(int row) const;
    QVariant value(int row, const QString& field) const;
    int currentLine() const; // the current row, -1 when none

    // What the screen does with the user's input. onEdit gets, by the column's kind: Text and
    // Pick the typed text, Number a Decimal (a null QVariant when the cell was emptied), Date a
    // QDate, Unit the chosen unit's id. A callback that throws is reported; an edit that throws
    // keeps its editor open with the text.
    std::function<void(int row, const QString& field, const QVariant& value)> onEdit;
    std::function<void(int row, const QString& field)> onPick;
    std::function<QList<TKvUnitChoice>(int row, const QString& field)> unitChoices;
    // Delete while no cell is being edited, on a line (never the blank row).
    std::function<void(int row)> onDelete;

    // The cells Enter stops at, in order, and where it goes from each. Enter on another
    // column goes to the next stop right of it, or to the row's first stop. Without a walk the
    // stops are the columns that take input, each going on to the next.
    void setEnterWalk(const QList<TKvEnterStop>& stops);

    // A stored document shown without changes: no editing, picking or deleting.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    bool isEditing() const;
    // Hands a cell still being edited to the screen and closes its editor. False when its text
    // was refused; the editor then stays open with it (the user was told why).
    bool commitOpenEditor();

    // Whether the user changed lines through the grid since setModified(false).
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

    // The sum of a column over the lines, and what the footer shows under a column.
    Decimal columnSum(const QString& field) const;
    QString footerText(int column) const;
    bool hasFooter() const;

Q_SIGNALS:
    // The cursor moved to another row (the screens refresh what depends on the line).
    void currentLineChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TKvLineDelegate;
    friend class TKvLineModel;

    void applyColumns();
    // Enter on the cell: the walk's move (or the stop's own action).
    void enterFrom(const QModelIndex& index);
    void moveTo(int row, const QString& field);
    void pick(int row, int column);
    // Runs a user's command on the lines; a reload during it marks the grid modified.
    void userAction(const std::function<void()>& action);

    TKvLineModel* m_model = nullptr;
    TKvLineDelegate* m_delegate = nullptr;
    TKvLineFooter* m_footer = nullptr;
    QList<TKvEnterStop> m_stops;
    bool m_readOnly = false;
    bool m_modified = false;
    int m_userActions = 0;
    int m_lastRow = -1;
    int m_keepRow = -1;
    int m_keepColumn = 0;
};
