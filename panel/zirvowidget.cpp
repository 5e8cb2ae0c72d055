#include "zirvowidget.h"

#include "zirvo_board.h"

ZIRVOWidget::ZIRVOWidget(int comno, QWidget *parent) : QWidget(parent), comno(comno) {}

ZIRVOWidget::~ZIRVOWidget()
{
    iolb_board_setcallback(static_cast<uint16_t>(comno), nullptr, nullptr);
    iolb_board_close(static_cast<uint16_t>(comno));
}
