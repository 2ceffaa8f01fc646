#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <optional>

class QFontDialog;
class QLineEdit;
class QPushButton;

// A font for the count's digits and their colour.
struct CountFont {
    QFont font;
    QColor colour;
};

// The font dialog of the count display: Qt's font dialog (face, style, size,
// underline, strike-out) with a colour choice below it, which Qt's lacks.
class CountFontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CountFontDialog(QWidget *parent = nullptr);

    // Shows `shown`; a face the system lacks as the face it draws instead,
    // so that OK keeps what the display shows.
    void setChoice(const CountFont &shown);
    CountFont choice() const;

    // Opens the dialog modally on `initial`: the choice after OK, nothing
    // after Cancel.
    static std::optional<CountFont> choose(QWidget *parent, const QString &title,
                                           const CountFont &initial);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseColour();
    void showColour(const QColor &colour);

    QFontDialog *m_fonts = nullptr;
    QPushButton *m_colourButton = nullptr;
    QLineEdit *m_sample = nullptr;
    QColor m_colour;
};
