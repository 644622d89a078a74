// Control ids and template names of the installer's dialog templates.
// Shared by the resource script (windres) and the page code, so this file
// holds nothing but #define lines that both the resource compiler and C++
// understand.
#ifndef VORLUNE_DIALOG_IDS_H
#define VORLUNE_DIALOG_IDS_H

// Controls (the same id has the same role on every page).
#define IDC_LINE 66         /* sunken separator line */
#define IDC_NEXT 1001       /* OK / Next / Accept */
#define IDC_CANCEL 1003     /* Cancel / Decline */
#define IDC_TEXT 1005       /* license or readme text */
#define IDC_PROGRESS 1007   /* progress bar */
#define IDC_PROMPT 1009     /* prompt, heading or page text */
#define IDC_STATUS 1011     /* progress status line */
#define IDC_BROWSE 1013     /* Browse button of the folder page */
#define IDC_FOLDER 1015     /* folder edit */
#define IDC_LANGUAGES 1017  /* language list */
#define IDC_PASSWORD 1019   /* password edit */
#define IDC_PICTURE 1021    /* side picture */
#define IDC_OPEN 1023       /* summary: open the document */
#define IDC_RUN 1025        /* summary: run the program */
#define IDC_VIEWLOG 1027    /* summary: view the log */

// Template names (resource names are case-insensitive).
#define DLG_LANGUAGE "LanguageDlg"
#define DLG_GREETING "GreetingDlg"
#define DLG_LICENSE "LicenseDlg"
#define DLG_LICENSE2 "LicenseDlg2"
#define DLG_README "ReadmeDlg"
#define DLG_README2 "ReadmeDlg2"
#define DLG_CHOOSEDIR "ChooseDirDlg"
#define DLG_PASSWORD "EnterPassword"
#define DLG_PROGRESS "ProgressDlg"
#define DLG_SUMMARY "SummaryDlg"

#endif
