/* Resource numbers of the Windows program (also read by the .rc file). */
#pragma once

#define IDC_BLANKPTR 2
#define IDC_HANDPTR 3
#define IDI_DOVOREZ 5
