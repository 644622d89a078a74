/*
 * Holds the setup's French texts as a private table of numbered strings and publishes it as
 * kFrench, together with the language's name and the table's length. shipped_languages.cpp puts
 * the address of kFrench third in its list, after English and German, and findShippedLanguage
 * returns that address when it is asked for "Français". Nothing here runs: both objects are
 * constants built from literals and addresses, so they are ready before main starts and stay valid
 * until the program ends. A number stands for the same message here as in the German table, so a
 * message that changes its meaning has to change in both.
 */
#include "builder/languages/shipped_languages.h"

namespace builder {

namespace {

// The rows run from 0 to 88 without a gap; 60, 63 and 64 hold empty texts but keep their places.
// Adjacent literals are joined with nothing between them, so a piece that breaks off between words
// ends in a space: without it, string 1 would read "votreordinateur". String 19 takes the space
// needed, the drive letter and the space free, in that order. French sets a space before a colon
// or question mark, but in "%c:" the colon belongs to the drive letter and stays attached. String
// 1 names the buttons of strings 48 and 49, so these change together.
const NumberedText kStrings[] = {
    {0, "Installation de <product>"},
    {1, "Bienvenue dans l'installation de <product>.\n\nCe programme va installer <description> sur votre "
        "ordinateur. Veuillez fermer toutes les autres applications avant de continuer.\n\n"
        "Cliquez sur Suivant pour continuer ou sur Annuler pour quitter l'installation."},
    {2, "<product> est déjà installé"},
    {3, "<product> est déjà installé dans ce dossier :"},
    {4, "Cette version de <product> est déjà installée dans ce dossier :"},
    {5, "Une version plus ancienne de <product> est installée dans ce dossier :"},
    {6, "Une version plus récente de <product> est installée dans ce dossier :"},
    {7, "Voulez-vous continuer et y installer <product> ?"},
    {8, "Préparation de l'installation..."},
    {9, "Cette mise à jour ne s'applique pas à la version de <product> installée sur votre ordinateur."},
    {10, "Certains éléments de <product> n'ont pas pu être supprimés :\n\n%s"},
    {11, "Choisissez le dossier dans lequel <product> sera installé :"},
    {12, "<product> a besoin de %s, qui n'est pas installé sur cet ordinateur. Veuillez d'abord l'installer."},
    {13, "Ce programme d'installation est endommagé. Il n'a probablement pas été téléchargé entièrement, "
         "ou il a été modifié par un virus.\n\nVeuillez le supprimer et le télécharger à nouveau.\n\n"
         "Code d'erreur : %d"},
    {14, "Ce nom de dossier n'est pas valide. Veuillez saisir un chemin complet comme C:\\Programmes\\MonAppli."},
    {15, "Désinstallation terminée"},
    {16, "Le lecteur %c: n'existe pas. Veuillez choisir un autre dossier."},
    {17, "<product> ne peut pas être installé à la racine d'un lecteur. Veuillez choisir un dossier."},
    {18, "<product> ne peut pas être installé directement dans %s. Veuillez choisir un dossier à l'intérieur."},
    {19, "L'installation a besoin de %s sur le lecteur %c:, mais seuls %s sont libres.\n\n"
         "Voulez-vous installer malgré tout ?"},
    {20, "Installation de <product>"},
    {21, "Erreur"},
    {22, "<product> sera installé dans le dossier existant %s.\n\nEst-ce correct ?"},
    {23, "Le dossier %s n'existe pas encore et va être créé.\n\nEst-ce correct ?"},
    {24, "Dossier d'installation"},
    {25, "Le dossier n'a pas pu être créé :"},
    {26, "Veuillez insérer le disque %d dans le lecteur %c: puis cliquez sur OK."},
    {27, "Disque suivant"},
    {28, "Voulez-vous vraiment annuler l'installation de <product> ?"},
    {29, "Décompression des fichiers..."},
    {30, "Ce n'est pas le bon disque."},
    {31, "Écriture impossible :"},
    {32, "Création des raccourcis..."},
    {33, "Désinstaller <product>"},
    {34, "<product> a été supprimé de votre ordinateur."},
    {35, "Supprimer le fichier partagé ?"},
    {36, "Fin de l'installation..."},
    {37, "Windows doit redémarrer pour terminer l'installation de <product>.\n\nVoulez-vous redémarrer maintenant ?"},
    {38, "%s"},
    {39, "Installation de <product> en cours..."},
    {40, "Des problèmes sont survenus pendant l'installation. Les détails se trouvent dans le journal %s.\n\n"
         "Voulez-vous le lire maintenant ?"},
    {41, "Problèmes d'installation"},
    {42, "<product> a été installé avec succès."},
    {43, "Installation terminée"},
    {44, "Contrat de licence"},
    {45, "J'&accepte"},
    {46, "Je &refuse"},
    {47, "Veuillez lire le contrat de licence suivant. Vous devez l'accepter pour installer <product>."},
    {48, "&Suivant >"},
    {49, "Annuler"},
    {50, "Informations"},
    {51, "Veuillez lire les informations suivantes sur <product>."},
    {52, "&Parcourir..."},
    {53, "Voulez-vous supprimer <product> et tous ses composants de votre ordinateur ?"},
    {54, "Installation de <product>"},
    {55, "Désinstallation de <product>"},
    {56, "La police %s n'est plus utilisée par <product>. D'autres programmes peuvent encore s'en servir.\n\n"
         "Voulez-vous la supprimer ?"},
    {57, "Supprimer la police ?"},
    {58, "Suppression impossible :"},
    {59, "Le fichier partagé %s n'est plus utilisé par aucun programme.\n\nVoulez-vous le supprimer ?"},
    {60, ""},
    {61, "<product> ne peut pas être installé sous %s."},
    {62, "Vérification des données d'installation..."},
    {63, ""},
    {64, ""},
    {65, "Bienvenue"},
    {66, "<product> doit être installé sur un lecteur local. Veuillez choisir un dossier qui n'est pas sur le réseau."},
    {67, "Suppression des polices..."},
    {68, "Suppression des fichiers..."},
    {69, "Suppression des entrées du registre..."},
    {70, "Suppression des associations de fichiers..."},
    {71, "Suppression de <product> de votre ordinateur..."},
    {72, "La version installée de <product> est ancienne. L'installer par-dessus peut donner des résultats "
         "inattendus.\n\nVoulez-vous continuer ?"},
    {73, "Impossible d'écrire des fichiers dans le dossier %s. Veuillez choisir un autre dossier."},
    {74, "Windows doit redémarrer pour terminer la suppression de <product>.\n\nVoulez-vous redémarrer maintenant ?"},
    {75, "Mot de passe"},
    {76, "Veuillez saisir le mot de passe de l'installation de <product> :"},
    {77, "Vous devez disposer des droits d'administrateur pour installer <product>. Veuillez ouvrir une session "
         "d'administrateur et réessayer."},
    {78, "Vous n'êtes pas connecté en tant qu'administrateur. L'installation de <product> risque d'échouer.\n\n"
         "Voulez-vous continuer ?"},
    {79, "&Oui"},
    {80, "&Non"},
    {81, "Ceci est une version 64 bits de <product>. Elle ne peut pas être installée sur une version 32 bits "
         "de Windows."},
    {82, "Veuillez choisir la langue de l'installation :"},
    {83, "Ouvrir le &document"},
    {84, "&Lancer <product> maintenant"},
    {85, "&Afficher le journal d'installation"},
    {86, "Journal d'installation"},
    {87, "L'installation de <product> a été annulée. Votre ordinateur est tel qu'il était avant l'installation."},
    {88, "L'installation de <product> a été annulée, mais certaines de ses modifications n'ont pas pu être "
         "défaites. Elles sont indiquées dans %s."},
};

}  // namespace

// A const object at namespace scope is private to its source file unless it was declared extern
// first. The header's declaration does that, so without the include the list in
// shipped_languages.cpp could not link to kFrench. The count follows the table: with 16-byte
// entries on a 64-bit build, 1424 / 16 gives 89. kShippedStringCount does not follow and is
// changed by hand when a string is added. The name is compared byte by byte, so "Francais" or
// "français" finds nothing, and neither does a "ç" stored as a c with a separate cedilla.
const ShippedLanguage kFrench = {"Français", kStrings, sizeof kStrings / sizeof kStrings[0]};

}  // namespace builder
