target_sources(numira_gui PRIVATE
)
