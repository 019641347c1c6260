#pragma once

#include "propertypage.h"

#include <QIcon>

// The version page: the program's name, icon and notes. No members, no handlers.
class Properversion : public CPropertyPage {
    Q_OBJECT

public:
    explicit Properversion(const QIcon& icon, QWidget* parent = nullptr);
    ~Properversion() override;
};
