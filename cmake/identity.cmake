# Reads the identity values of this build from context/identity.json, their
# one source: the native header context/identity.h is configured from them
# here, and the page's module web/generated/identity.ts by
# context/generator/page_constants.mjs.
set(STOWRA_IDENTITY_JSON ${CMAKE_CURRENT_LIST_DIR}/../context/identity.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${STOWRA_IDENTITY_JSON})
file(READ ${STOWRA_IDENTITY_JSON} stowra_identity_text)

foreach(pair
    productName:ID_PRODUCT_NAME version:ID_VERSION bundleId:ID_BUNDLE_ID packageName:ID_PACKAGE_NAME
    packageDescription:ID_PACKAGE_DESCRIPTION hostContract:ID_HOST_CONTRACT platform:ID_PLATFORM
    webOrigin:ID_WEB_ORIGIN cloudApiPrefix:ID_CLOUD_API_PREFIX aiOrigin:ID_AI_ORIGIN aiKeyPrefix:ID_AI_KEY_PREFIX
    pageScheme:ID_PAGE_SCHEME pageHost:ID_PAGE_HOST pageOrigin:ID_PAGE_ORIGIN commandScheme:ID_COMMAND_SCHEME
    workspaceFormat:ID_WORKSPACE_FORMAT temporaryFilePrefix:ID_TEMPORARY_FILE_PREFIX
    viewRestartedQuery:ID_VIEW_RESTARTED_QUERY)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 key)
  list(GET pair 1 var)
  string(JSON ${var} GET "${stowra_identity_text}" ${key})
endforeach()
string(JSON ID_ARCH_X86_64 GET "${stowra_identity_text}" architectures x86_64)
string(JSON ID_ARCH_AARCH64 GET "${stowra_identity_text}" architectures aarch64)

string(JSON host_count LENGTH "${stowra_identity_text}" externalLinkHosts)
math(EXPR host_last "${host_count} - 1")
set(ID_EXTERNAL_LINK_HOSTS "")
foreach(i RANGE ${host_last})
  string(JSON host GET "${stowra_identity_text}" externalLinkHosts ${i})
  string(APPEND ID_EXTERNAL_LINK_HOSTS "\"${host}\", ")
endforeach()
set(ID_EXTERNAL_LINK_HOST_COUNT ${host_count})
