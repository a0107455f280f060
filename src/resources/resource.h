/* Resource numbers of the Windows program (also read by the .rc file). */
#pragma once

#define IDB_LAMPS 7
#define IDB_KNOB 8
#define IDB_FOLDER 9
#define IDC_BLANKPTR 2
#define IDC_HANDPTR 3
#define IDI_DOVOREZ 5
