# Plain http is for a service on this machine only. The client trims the address and reads its
# scheme without regard to case, so the check does the same. Also runs alone:
#   cmake -DKAVREL_API_BASE=... -P cmake/api_base_check.cmake
string(STRIP "${KAVREL_API_BASE}" _kavrel_base)
string(TOLOWER "${_kavrel_base}" _kavrel_base)
if(NOT _kavrel_base MATCHES "^https://[^/]"
   AND NOT _kavrel_base MATCHES "^http://(localhost|127\\.[0-9.]+|\\[::1\\])(:[0-9]+)?/?$")
  message(FATAL_ERROR "KAVREL_API_BASE must use https unless it names a loopback address")
endif()
