#pragma once
// The dialog and control numbers of the two dialogs, for the library and for tests that fill them
// in.

#define IDD_GAMMA 100
#define IDD_COLOR 101

#define IDC_CURVE_LIST 1001
#define IDC_CURVE_AREA 1002
#define IDC_DRAWN 1003
#define IDC_FACTOR_MODE 1004
#define IDC_FACTOR 1005
#define IDC_GAMMA_ON 1006
#define IDC_STRAIGHT 1007
#define IDC_HELP_BUTTON 1008

#define IDC_SWATCH 1101
#define IDC_CHOOSE 1102
#define IDC_RED 1103
#define IDC_GREEN 1104
#define IDC_BLUE 1105
#define IDC_RANGE 1106
#define IDC_RANGE_LIMITS 1107
