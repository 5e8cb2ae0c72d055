#pragma once

#include <QWidget>

// Panel of one open board (placeholder until the live view lands).
class ZIRVOWidget : public QWidget
{
    Q_OBJECT

public:
    ZIRVOWidget(int comno, QWidget *parent = nullptr);
    ~ZIRVOWidget() override;

    const int comno;
};
