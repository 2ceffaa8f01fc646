#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QStaticText>

// The event log on screen: a read-only plain text editor that draws each
// line from a copy shaped once (QStaticText). The editor itself keeps only
// where its lines break and shapes a line again every time it paints it,
// which was most of the window's cost of a record. With a selection it
// paints as the editor does.
//
// Its scroll bar repaints only when what it shows changes: while the log
// grows, the slider moves by less than a pixel with most new lines.
class LogView : public QPlainTextEdit
{
public:
    explicit LogView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const QStaticText &shaped(const QString &line);

    QHash<QString, QStaticText> m_shaped; // the lines of the last paints
};
