# Construction en quelques minutes sur deux cœurs (inclus avant les dossiers ; VivoAccelerer() est
# appelée après eux) :
# - les bibliothèques du programme compilent leurs sources par paquets (un passage des en-têtes
#   par paquet au lieu d'un par fichier) ;
# - les en-têtes de Qt et de GoogleTest sont précompilés une fois par famille de
#   cibles aux mêmes options (cœur, fenêtres, tests du cœur, tests des fenêtres), et non une fois
#   par fichier (Kelmor et l'accès à LibreOffice, chacun en un ou deux paquets, s'en passent) ;
# - le code des tests eux-mêmes est compilé en -O1 -g1 (moitié moins long ; le programme et ses
#   bibliothèques, qu'ils exercent, gardent les options du type de construction) ;
# - l'édition des liens passe par lld, ou gold, quand gcc les trouve (deux à trois fois plus
#   rapides que ld) ;
# - ccache, quand il est installé, reprend ce qu'une construction précédente a déjà compilé.
# -DVIVO_CONSTRUCTION_RAPIDE=OFF revient à un fichier compilé à la fois, sans rien de précompilé.
option(VIVO_CONSTRUCTION_RAPIDE "Paquets de sources et en-têtes précompilés" ON)

find_program(VIVO_CCACHE ccache)
if(VIVO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Les en-têtes précompilés ne se reprennent qu'avec ces tolérances.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${VIVO_CCACHE})
endif()

include(CheckLinkerFlag)
foreach(lieur lld gold)
  check_linker_flag(CXX -fuse-ld=${lieur} VIVO_LIEUR_${lieur})
  if(VIVO_CONSTRUCTION_RAPIDE AND VIVO_LIEUR_${lieur})
    add_link_options(-fuse-ld=${lieur})
    break()
  endif()
endforeach()

# Clang refuse un en-tête précompilé aux options différentes (les cibles de fuzzing ont les leurs) :
# gcc seulement, qui se rabat sur les en-têtes eux-mêmes.
if(VIVO_CONSTRUCTION_RAPIDE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VIVO_PRECOMPILER ON)
else()
  set(VIVO_PRECOMPILER OFF)
endif()

set(VIVO_ENTETES_COEUR
  <QString> <QStringList> <QList> <QHash> <QMap> <QSet> <QByteArray> <QVariant> <QObject>
  <QPointer> <QTimer> <QElapsedTimer> <QDateTime> <QFile> <QFileInfo> <QDir> <QLocale>
  <QRegularExpression> <QCoreApplication> <QTemporaryDir>
  <algorithm> <array> <chrono> <cmath> <cstdint> <functional> <map> <memory> <optional>
  <vector>)
set(VIVO_ENTETES_FENETRES ${VIVO_ENTETES_COEUR}
  <QApplication> <QWidget> <QLabel> <QLineEdit> <QCheckBox> <QComboBox> <QGroupBox> <QDialog>
  <QFont> <QFontMetrics> <QImage> <QPainter> <QKeyEvent> <QMouseEvent>)

# Le porteur d'une famille : une cible vide du même type (bibliothèque statique, ou exécutable pour
# les tests) et aux mêmes options que les cibles qui reprennent son en-tête précompilé.
function(vivo_porteur nom type liens)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/porteurs/${nom}.cpp CONTENT "int main() { return 0; }\n")
  if(type STREQUAL "EXECUTABLE")
    add_executable(${nom} EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/porteurs/${nom}.cpp)
  else()
    add_library(${nom} STATIC EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/porteurs/${nom}.cpp)
  endif()
  target_link_libraries(${nom} PRIVATE ${liens})
  target_precompile_headers(${nom} PRIVATE ${ARGN})
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${nom} PRIVATE -O1 -g1)
  endif()
endfunction()

function(vivo_reprendre porteur)
  foreach(c IN LISTS ARGN)
    if(TARGET ${c})
      set_target_properties(${c} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${porteur})
    endif()
  endforeach()
endfunction()

# Les cibles de test d'un dossier et de ses sous-dossiers : celles qui lient un main() des tests.
function(vivo_cibles_de_test dossier sortie)
  set(cibles)
  get_property(ici DIRECTORY ${dossier} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(c IN LISTS ici)
    get_target_property(type ${c} TYPE)
    get_target_property(liens ${c} LINK_LIBRARIES)
    if(type STREQUAL "EXECUTABLE" AND liens MATCHES "vivo_test_main")
      list(APPEND cibles ${c})
    endif()
  endforeach()
  get_property(sous DIRECTORY ${dossier} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS sous)
    vivo_cibles_de_test(${d} s)
    list(APPEND cibles ${s})
  endforeach()
  set(${sortie} ${cibles} PARENT_SCOPE)
endfunction()

function(vivo_accelerer)
  set(entete_tests ${PROJECT_SOURCE_DIR}/tests/common/ImpressionQt.h)
  vivo_cibles_de_test(${PROJECT_SOURCE_DIR}/tests tests)
  if(NOT VIVO_PRECOMPILER)
    # Chaque test affiche les QString en clair.
    foreach(c IN LISTS tests)
      target_compile_options(${c} PRIVATE -include ${entete_tests})
    endforeach()
    if(NOT VIVO_CONSTRUCTION_RAPIDE)
      return()
    endif()
  endif()

  foreach(c IN LISTS tests)
    target_compile_options(${c} PRIVATE -O1 -g1)
  endforeach()

  # Par paquets : les bibliothèques du programme, dont les fonctions propres à un fichier ont des
  # noms distincts.
  foreach(c vivo_base vivo_timing vivo_link vivo_workbooks vivo_workbooks_uno vivo_racecontrol
            Kelmor vivo_shell_ui vivo_chronometrage vivo_classeurs_fenetres vivo_simulateur)
    if(TARGET ${c})
      set_target_properties(${c} PROPERTIES UNITY_BUILD ON)
    endif()
  endforeach()
  if(NOT VIVO_PRECOMPILER)
    return()
  endif()

  vivo_porteur(vivo_pch_coeur STATIC Qt6::Core ${VIVO_ENTETES_COEUR})
  vivo_reprendre(vivo_pch_coeur vivo_base vivo_timing vivo_link vivo_workbooks vivo_racecontrol
                 vivo_simulateur vivo_demo vivo_test_commun vivo_test_main_coeur
                 vivo_test_main_coeur_courses vivo_test_main_coeur_liaison)
  vivo_porteur(vivo_pch_fenetres STATIC Qt6::Widgets ${VIVO_ENTETES_FENETRES})
  vivo_reprendre(vivo_pch_fenetres vivo_shell_ui vivo_chronometrage vivo_classeurs_fenetres
                 vivo_app vivo_test_main vivo_test_main_liaison)
  # Les tests : GoogleTest et Qt, et l'affichage des QString en clair.
  set(tests_coeur)
  set(tests_fenetres)
  foreach(c IN LISTS tests)
    get_target_property(liens ${c} LINK_LIBRARIES)
    if(liens MATCHES "vivo_test_main_coeur")
      list(APPEND tests_coeur ${c})
    else()
      list(APPEND tests_fenetres ${c})
    endif()
  endforeach()
  vivo_porteur(vivo_pch_tests_coeur EXECUTABLE "GTest::gtest;GTest::gmock;Qt6::Core"
               ${VIVO_ENTETES_COEUR} <gtest/gtest.h> <gmock/gmock.h> ${entete_tests})
  vivo_reprendre(vivo_pch_tests_coeur ${tests_coeur})
  vivo_porteur(vivo_pch_tests_fenetres EXECUTABLE "GTest::gtest;GTest::gmock;Qt6::Widgets"
               ${VIVO_ENTETES_FENETRES} <gtest/gtest.h> <gmock/gmock.h> ${entete_tests})
  vivo_reprendre(vivo_pch_tests_fenetres ${tests_fenetres})
endfunction()
