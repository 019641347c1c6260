#include "movebutton.h"
