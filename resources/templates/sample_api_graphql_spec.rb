# A GraphQL query with a variable, checked field by field.
# GRAPHQL_PATH names the endpoint's path.
load File.expand_path("../test_helper.rb", __dir__)

describe "GraphQL service" do
  include TestHelper

  let(:graphql_path) { ENV["GRAPHQL_PATH"] || "/graphql" }

  it "answers a query with variables" do
    query = <<~GRAPHQL
      query Item($id: ID!) {
        item(id: $id) { id name }
      }
    GRAPHQL
    response = post_graphql(graphql_path, query, { "id" => "1" })
    expect(response.code).to eq("200")
    body = JSON.parse(response.body)
    expect(body["errors"]).to be_nil
    expect(body.dig("data", "item", "id")).to eq("1")
  end
end
