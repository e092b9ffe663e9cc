target_sources(numira_core PRIVATE
)
