# cmake -DWXS=file -DSTAGE=dir -DOUT=file.msi -DDATE=epoch -DFILES_LIST=file
#       -DAUTHORS=... -DNAMESPACE=uuid -DEXE_VERSION=a.b.c.d -DEXE_LANGUAGE=1033 [-DEARLIER=ON]
#       -DWIXL=... -DMSIBUILD=... -DFAKETIME=... -P make-msi.cmake
# Makes the Windows installer from the WiX source WXS and the files that
# FILES_LIST sets in FILES (pairs of a name in the installer and the file it
# is), the same bytes from any build:
# the files staged with the source date as their time, wixl run with its
# clock standing at the source date in UTC (it takes the clock for the
# summary's times, and the files' times for the cabinet), and the package code, which wixl makes at
# random, a UUID made from the installer's content (in NAMESPACE).  wixl has no
# Environment element: msibuild adds the PATH entry, the actions that set
# and remove it, and the script that looks at the folder and the PATH
# before them (installer-checks.js).  Its sum goes beside it, as CPack
# writes them.
cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC0)
include("${FILES_LIST}")
file(REMOVE_RECURSE "${STAGE}")
set(names "")
while(FILES)
  list(POP_FRONT FILES name source)
  get_filename_component(dir "${STAGE}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${source}" "${STAGE}/${name}")
  list(APPEND names "${name}")
  # An earlier version for the tests, whose every file differs from this
  # one's: the exe runs with bytes after its end.
  if(EARLIER)
    file(APPEND "${STAGE}/${name}" "\nearlier\n")
  endif()
endwhile()
file(COPY_FILE "${WXS}" "${STAGE}/installer.wxs")
execute_process(COMMAND touch -h -d @${DATE} ${names} installer.wxs
  WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)

set(msi "${STAGE}/installer.msi")
# Each tool runs on a clock that stands at the source date: one that ran on
# from it would give what they write later a later time, after a second on
# a busy machine.
set(ENV{SOURCE_DATE_EPOCH} "${DATE}")
string(TIMESTAMP frozen "%Y-%m-%d %H:%M:%S" UTC)
# Each tool runs at the source date.  The arguments are written out in each
# call: a list would split the PATH entry and the template at their ';'.
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${WIXL} -a x64 -o "${msi}" installer.wxs
  WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl failed: ${error}")
endif()

# The PATH entry: the folder first, so that removing it leaves no separator
# behind (Wine's msiexec leaves one of an entry added at the end); it holds
# only transakcje.exe, which shadows nothing.  Flags: = set on install,
# - removed on removal, * in the machine's environment.  It belongs to the
# component Path, installed only where the entry is ours (TRANSAKCJEPATH):
# as the installed version says; else where an earlier version without
# that word is installed, which added it; else where the machine's PATH
# does not hold the folder already, as the removal would take the user's
# entry with ours.  A script (installer-checks.js) reads the PATH and the
# folder before costing, which weighs the condition; the install stops
# there, before it changes anything, where the folder holds files and no
# earlier version, as it would overwrite them and the removal take them.
# Neither runs at removal, which so needs no script engine.
file(READ "${CMAKE_CURRENT_LIST_DIR}/installer-checks.js" checks)
if(checks MATCHES "'")
  message(FATAL_ERROR "installer-checks.js holds a ', which would end its SQL string")
endif()
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
  -q [[CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)]]
  -q [[INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PATH', '=-*PATH', '[INSTALLDIR];[~]', 'Path')]]
  -q [[UPDATE `Component` SET `Condition` = 'TRANSAKCJEPATH = "ours"' WHERE `Component` = 'Path']]
  -q "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('CheckFolder', 4133, '', '${checks}')"
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('FolderUnchecked', 19, 'The installer could not check the folder and the PATH: its JScript custom action failed.')]]
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('FolderHoldsFiles', 19, 'The folder [TRANSAKCJEFOLDER] already holds files, and transakcje is not installed there: give INSTALLDIR an empty or new folder.')]]
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('PathEarlier', 51, 'TRANSAKCJEPATH', '[EARLIERPATH]')]]
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('PathOurs', 51, 'TRANSAKCJEPATH', 'ours')]]
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('PathYours', 51, 'TRANSAKCJEPATH', 'yours')]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('CheckFolder', 'NOT Installed', 710)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('FolderUnchecked', 'NOT TRANSAKCJECHECKED AND NOT Installed AND NOT WIX_UPGRADE_DETECTED', 711)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('FolderHoldsFiles', 'TRANSAKCJEFULL AND NOT Installed AND NOT WIX_UPGRADE_DETECTED', 712)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('PathEarlier', 'EARLIERPATH', 714)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('PathOurs', 'NOT EARLIERPATH', 715)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('PathYours', 'NOT EARLIERPATH AND NOT WIX_UPGRADE_DETECTED AND TRANSAKCJEONPATH', 716)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)]]
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild failed to add the PATH entry: ${error}")
endif()

# What wixl does not write: the exe's version and language, so that it is
# replaced by the rules for programs, not for data files, and no hash, which
# a versioned file must not have (ICE60); the size that the installed
# programs list shows, in KiB; the folder as it shows it, once costing has
# settled it; the folder given on the command line taken to the server side
# of a per-machine install.
set(size 0)
foreach(name IN LISTS names)
  file(SIZE "${STAGE}/${name}" bytes)
  math(EXPR size "${size} + ${bytes}")
endforeach()
math(EXPR size "(${size} + 1023) / 1024")
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
  -q "UPDATE `File` SET `Version` = '${EXE_VERSION}', `Language` = '${EXE_LANGUAGE}' WHERE `File` = 'transakcje.exe'"
  -q [[DELETE FROM `MsiFileHash` WHERE `File_` = 'transakcje.exe']]
  -q "INSERT INTO `Property` (`Property`, `Value`) VALUES ('ARPSIZE', '${size}')"
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetARPINSTALLLOCATION', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('SetARPINSTALLLOCATION', 1001)]]
  -q [[UPDATE `Property` SET `Value` = 'INSTALLDIR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties']]
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild failed to set the exe's version and the install location: ${error}")
endif()

# An INSTALLDIR given on the command line must be in a folder that exists:
# the removal takes the folder that the install made, and it makes no other.
# AppSearch finds the folder above it; the error ends the install before it
# changes anything.
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
  -q [[CREATE TABLE `DrLocator` (`Signature_` CHAR(72) NOT NULL, `Parent` CHAR(72), `Path` CHAR(255), `Depth` SHORT PRIMARY KEY `Signature_`, `Parent`, `Path`)]]
  -q [[INSERT INTO `DrLocator` (`Signature_`, `Path`, `Depth`) VALUES ('FolderAbove', '[INSTALLDIR]\..', 0)]]
  -q [[INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('TRANSAKCJEABOVE', 'FolderAbove')]]
  -q [[INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('NoFolderAbove', 19, 'The folder that is to hold [INSTALLDIR] does not exist: make it first, or choose another INSTALLDIR.')]]
  -q [[INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('NoFolderAbove', 'INSTALLDIR AND NOT TRANSAKCJEABOVE AND NOT Installed AND NOT WIX_UPGRADE_DETECTED', 60)]]
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild failed to add the check of the folder above INSTALLDIR: ${error}")
endif()

# The package code from what the installer holds, with wixl's random one
# left out: the same content, the same code; other content, another.
foreach(code IN ITEMS 00000000-0000-0000-0000-000000000000 derived)
  if(code STREQUAL "derived")
    file(SHA256 "${msi}" content)
    string(UUID code NAMESPACE ${NAMESPACE} NAME "${content}" TYPE SHA1 UPPER)
  endif()
  execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} "${msi}"
      -s transakcje "${AUTHORS}" "x64;1033" "{${code}}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msibuild failed to set the summary: ${error}")
  endif()
endforeach()

file(RENAME "${msi}" "${OUT}")
file(SHA256 "${OUT}" sum)
get_filename_component(name "${OUT}" NAME)
file(WRITE "${OUT}.sha256" "${sum}  ${name}\n")
