#pragma once

#include <QScrollArea>

class CMFormBase;

// What a form window holds around its form: the form fills the window and follows its size,
// but never below the form's template size; a smaller window shows scroll bars instead of
// hiding controls. The window title follows the form's.
class CMFormScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CMFormScrollArea(CMFormBase* pForm, QWidget* pParent = nullptr);

    CMFormBase* Form() const;
    // The form's own size hint: the window opens at the template size.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};
