// What an installation is, in the site file's terms: each adapter of the survey with every
// property and every port setting the file can say. `linvane site export` writes it, and
// `site plan` compares a file against it.
#pragma once

#include "commcfg.h"
#include "site_file.h"
#include "survey.h"

#include <functional>

namespace linvane {

// The DCB a port works with: its stored "DCB", or what the comm API gives for it.
using DcbOfPort = std::function<_WIN32DCB(const SurveyPort&)>;

// One adapter with its ports (by child number), complete; its key is the adapter's
// instance ("ZelkorLinvane\0000"). A line setting the page's lists have no word for (a
// DCB written by other means) is left out.
SiteAdapter DescribeAdapter(const Survey& survey, const SurveyAdapter& adapter,
                            const DcbOfPort& dcbOf);

// Every adapter whose model is known, in registry order.
SiteFile DescribeSite(const Survey& survey, const DcbOfPort& dcbOf);

} // namespace linvane
