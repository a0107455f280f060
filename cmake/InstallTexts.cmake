# Run by `cmake --install` (and CPack): writes the manual pages, compressed as
# Debian wants them, and XScreenSaver's description of the hack for the prefix
# being installed to, then installs them and the package's documents with
# file(INSTALL), so that DESTDIR applies and the install manifest lists them.
set(DOVOREZ_DATADIR "${CMAKE_INSTALL_PREFIX}/${DOVOREZ_DATADIR_REL}")
set(DOVOREZ_SAMPLE_DIR "${DOVOREZ_DATADIR}/dovorez")
set(work "${DOVOREZ_WORK_DIR}")
file(MAKE_DIRECTORY "${work}")
configure_file("${DOVOREZ_SOURCE_DIR}/data/dovorez.6.in" "${work}/dovorez.6" @ONLY)
configure_file("${DOVOREZ_SOURCE_DIR}/data/dovorez-kxd.1.in" "${work}/dovorez-kxd.1" @ONLY)
configure_file("${DOVOREZ_SOURCE_DIR}/data/dovorez.xml.in" "${work}/dovorez.xml" @ONLY)
configure_file("${DOVOREZ_SOURCE_DIR}/data/debian/changelog" "${work}/changelog" COPYONLY)
# -n: no name or time stamp inside, so the same pages give the same bytes.
execute_process(COMMAND gzip -9nf dovorez.6 dovorez-kxd.1 changelog WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip failed (${gzip_status}) on the manual pages in ${work}")
endif()
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${work}/dovorez.6.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DOVOREZ_MANDIR_REL}/man6"
     FILE_PERMISSIONS ${readable})
file(INSTALL "${work}/dovorez-kxd.1.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DOVOREZ_MANDIR_REL}/man1"
     FILE_PERMISSIONS ${readable})
file(INSTALL "${work}/dovorez.xml" DESTINATION "${DOVOREZ_DATADIR}/xscreensaver/config"
     FILE_PERMISSIONS ${readable})
file(INSTALL "${work}/changelog.gz" "${DOVOREZ_SOURCE_DIR}/data/debian/copyright"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${DOVOREZ_DOCDIR_REL}"
     FILE_PERMISSIONS ${readable})
